#pragma once
// A change that stands, though the wait for the disk that follows it failed: a rename or removal
// was made, then its folder could not be synced, so a power cut may still undo it. Answered as a
// failure that says the change is made, never as one that says it is not, nor as an ok.

#include <filesystem>
#include <string>
#include <system_error>

namespace tallowbox {

// `cause` (an errno value) marked as such a failure; it compares equal to what `cause` does, so a
// full disk is still told as one.
std::error_code unsynced_change(const std::error_code& cause);
bool is_unsynced_change(const std::error_code& error);
// The cause alone, unmarked, for a caller that undid the change or never made it.
std::error_code unmarked_cause(const std::error_code& error);

// "Tallowbox changed <folder>, but the change may not be on the disk that holds it: <cause>. Check
// that disk, then try again."
std::string unsynced_change_text(const std::filesystem::path& folder, const std::error_code& cause);

}  // namespace tallowbox
