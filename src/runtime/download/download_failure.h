#pragma once
// The command error for a failed download. Each downloader words its own answers; which answer
// goes with which way of failing is decided here once, and a time-out or a full disk is named as
// such after the downloader's words.

#include <filesystem>
#include <string_view>

#include "core/command_error.h"
#include "runtime/download/http_client.h"

namespace tallowbox::runtime {

// A downloader's answers, one for each HttpFailure.
struct DownloadFailureTexts {
    ErrorText too_large;    // the announced size is above the limit
    ErrorText target_open;  // the package file could not be created
    ErrorText interrupted;  // the body stopped arriving or could not be written
    ErrorText failed;       // the request itself failed
};

// `target` is the file the body went to: a full disk is named by the folder the player knows it
// by. A time-out answers the code of `interrupted`, a full disk that of `target_open`, each with
// the words of `failed` and the cause.
CommandError download_failure(HttpFailure failure, const DownloadFailureTexts& texts,
                              const std::filesystem::path& target);

// `text` with the time-out named after it, in the words a download's time-out has: for a request
// that is not a download (an answer read into memory) whose transfer stalled.
CommandError transfer_timed_out(const ErrorText& text);

}  // namespace tallowbox::runtime
