/*
 * Marks an error by keeping its number and swapping its category, so the mark travels inside an
 * ordinary std::error_code. Categories compare by address, so marking and testing must share the
 * one object here.
 */
#include "core/files/unsynced_change.h"

#include "core/display_path.h"

namespace tallowbox {
namespace {

class UnsyncedChangeCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "unsynced change"; }
    std::string message(int value) const override { return std::generic_category().message(value); }
    // A marked ENOSPC still equals std::errc::no_space_on_device through this mapping, though its
    // category differs.
    std::error_condition default_error_condition(int value) const noexcept override {
        return {value, std::generic_category()};
    }
};

const UnsyncedChangeCategory kUnsyncedChangeCategory;

}  // namespace

std::error_code unsynced_change(const std::error_code& cause) { return {cause.value(), kUnsyncedChangeCategory}; }

bool is_unsynced_change(const std::error_code& error) { return error.category() == kUnsyncedChangeCategory; }

// An error without the mark keeps its own category.
std::error_code unmarked_cause(const std::error_code& error) {
    return is_unsynced_change(error) ? std::error_code(error.value(), std::generic_category()) : error;
}

std::string unsynced_change_text(const std::filesystem::path& folder, const std::error_code& cause) {
    return "Tallowbox changed " + display_path(folder) +
           ", but the change may not be on the disk that holds it: " + cause.message() +
           ". Check that disk, then try again.";
}

}  // namespace tallowbox
