#pragma once
// The system opener: shows a folder in the file manager or a web address in the browser. The
// target travels as one value to the desktop's default handler, never through a shell.

#include <filesystem>
#include <string>

#include "core/result.h"

namespace tallowbox::platform {

class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    // Returns once the handler has been started or has failed to start. The error text is the
    // platform's own and is for logs only.
    virtual Result<void, std::string> open_folder(const std::filesystem::path& folder) const = 0;
    virtual Result<void, std::string> open_url(const std::string& url) const = 0;
};

// GIO's default-handler lookup (the same one `gio open` uses), called in-process; GIO is loaded on
// the first call, and when it cannot be, every call fails.
class GioOpener final : public SystemOpener {
public:
    Result<void, std::string> open_folder(const std::filesystem::path& folder) const override;
    Result<void, std::string> open_url(const std::string& url) const override;
};

// The opener the program runs with; tests swap it with ScopedPlatform.
const SystemOpener& opener();

}  // namespace tallowbox::platform
