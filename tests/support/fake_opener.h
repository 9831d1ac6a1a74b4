#pragma once
// An opener that records what it was asked to open instead of starting a handler.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/opener.h"

namespace tallowbox::testing {

// Records what it was asked to open; fails every call while `failure` is set.
class FakeOpener final : public platform::SystemOpener {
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

}  // namespace tallowbox::testing
