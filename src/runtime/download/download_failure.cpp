/*
 * Turns an HttpFailure into the CommandError a caller reports, by pairing a code with words from
 * the downloader's texts. Some failures take one text unchanged; a time-out or a full disk joins
 * the code of one text to the message of another through failed_because.
 */
#include "runtime/download/download_failure.h"

#include <string>

#include "core/files/disk_full.h"
#include "core/files/private_names.h"

namespace tallowbox::runtime {
namespace {

// Starts with a space because it is appended straight after a message.
constexpr std::string_view kTimedOut = " The transfer timed out: check the network connection, then try again.";

// The words of a failed request, then the cause.
CommandError failed_because(const ErrorText& code_of, const DownloadFailureTexts& texts, std::string_view cause) {
    return command_error(code_of.code, std::string(texts.failed.message) + std::string(cause));
}

}  // namespace

CommandError download_failure(HttpFailure failure, const DownloadFailureTexts& texts,
                              const std::filesystem::path& target) {
    switch (failure) {
        case HttpFailure::kDeclaredTooLarge: return command_error(texts.too_large);
        case HttpFailure::kTargetOpen: return command_error(texts.target_open);
        case HttpFailure::kInterrupted: return command_error(texts.interrupted);
        case HttpFailure::kTimedOut: return failed_because(texts.interrupted, texts, kTimedOut);
        case HttpFailure::kDiskFull:
            return failed_because(texts.target_open, texts, " " + no_space_left(before_private_names(target)));
        // Shares the return below the switch; with no default label, a compiler can warn when a
        // new failure is left out.
        case HttpFailure::kRequest: break;
    }
    return command_error(texts.failed);
}

CommandError transfer_timed_out(const ErrorText& text) {
    return command_error(text.code, std::string(text.message) + std::string(kTimedOut));
}

}  // namespace tallowbox::runtime
