#pragma once
// The command error for a failed download. Each downloader words its own answers; which answer
// goes with which way of failing is decided here once.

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

CommandError download_failure(HttpFailure failure, const DownloadFailureTexts& texts);

}  // namespace tallowbox::runtime
