#include "runtime/download/download_failure.h"

namespace tallowbox::runtime {
namespace {

const ErrorText& text_for(HttpFailure failure, const DownloadFailureTexts& texts) {
    switch (failure) {
        case HttpFailure::kDeclaredTooLarge: return texts.too_large;
        case HttpFailure::kTargetOpen: return texts.target_open;
        case HttpFailure::kInterrupted: return texts.interrupted;
        case HttpFailure::kRequest: break;
    }
    return texts.failed;
}

}  // namespace

CommandError download_failure(HttpFailure failure, const DownloadFailureTexts& texts) {
    return command_error(text_for(failure, texts));
}

}  // namespace tallowbox::runtime
