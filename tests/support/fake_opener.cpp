/*
 * Both open calls build a prefixed entry and pass it to record, which shares a mutex with opened.
 */
#include "support/fake_opener.h"

namespace tallowbox::testing {

Result<void, std::string> FakeOpener::open_folder(const std::filesystem::path& folder) const {
    return record("folder:" + folder.string());
}

Result<void, std::string> FakeOpener::open_url(const std::string& url) const { return record("url:" + url); }

Result<void, std::string> FakeOpener::record(std::string entry) const {
    std::lock_guard lock(mutex_);
    // Recorded before the failure check, so failed requests are listed too.
    opened_.push_back(std::move(entry));
    if (failure) return fail(*failure);
    return {};
}

std::vector<std::string> FakeOpener::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace tallowbox::testing
