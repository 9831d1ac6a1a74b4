#pragma once
// The system opener: shows a folder in the file manager or a web address in the browser. The
// target travels as one value to the desktop's default handler, never through a shell.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

// GIO's default-handler lookup (the same one `gio open` uses), called in-process.
class GioOpener final : public SystemOpener {
public:
    Result<void, std::string> open_folder(const std::filesystem::path& folder) const override;
    Result<void, std::string> open_url(const std::string& url) const override;
};

// Records what it was asked to open; fails every call while `failure` is set.
class FakeOpener final : public SystemOpener {
public:
    std::optional<std::string> failure;
    Result<void, std::string> open_folder(const std::filesystem::path& folder) const override;
    Result<void, std::string> open_url(const std::string& url) const override;
    // "folder:<path>" or "url:<address>", in call order.
    std::vector<std::string> opened() const;

private:
    Result<void, std::string> record(std::string entry) const;
    mutable std::mutex mutex_;
    mutable std::vector<std::string> opened_;
};

// The opener the program runs with; tests swap it with ScopedPlatform.
const SystemOpener& opener();

}  // namespace tallowbox::platform
