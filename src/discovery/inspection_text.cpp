/*
 * Reads a file as text and reports failure as a std::error_code. Its own two failures get an error
 * category, so they travel in the same type as file-system errors. The size is checked first, then
 * the file is read, then its encoding is checked.
 */
#include "discovery/inspection_text.h"

#include "core/files/read_limited.h"
#include "core/text/utf8.h"

namespace tallowbox {
namespace {

class InspectionTextCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "inspection text"; }
    std::string message(int value) const override {
        switch (static_cast<InspectionTextError>(value)) {
            case InspectionTextError::kTooLarge: return "file exceeds inspection limit";
            case InspectionTextError::kNotUtf8: return "stream did not contain valid UTF-8";
        }
        // Reached for values outside the enumeration, such as 0, which a std::error_code uses for
        // success.
        return "inspection text failure";
    }
    std::error_condition default_error_condition(int) const noexcept override {
        return std::errc::invalid_argument;  // both are invalid data
    }
};

}  // namespace

const std::error_category& inspection_text_category() {
    // Error codes compare their categories by address, so there must be a single instance.
    static const InspectionTextCategory category;
    return category;
}

std::error_code make_error_code(InspectionTextError error) {
    return {static_cast<int>(error), inspection_text_category()};
}

Result<std::string, std::error_code> read_text_limited(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error) return fail(error);
    if (size > kInspectionTextLimit) return fail(make_error_code(InspectionTextError::kTooLarge));
    auto content = read_limited(file, kInspectionTextLimit);
    if (!content) {
        // The file can grow after its size was asked, so the read has its own limit and gives the
        // same error.
        if (content.error().too_large) return fail(make_error_code(InspectionTextError::kTooLarge));
        return fail(content.error().error);
    }
    if (!is_valid_utf8(*content)) return fail(make_error_code(InspectionTextError::kNotUtf8));
    return std::move(content).value();
}

}  // namespace tallowbox
