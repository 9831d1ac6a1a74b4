/*
 * Gives one condition its own error category, so a std::error_code can carry it and be recognised
 * by category alone.
 */
#include "core/files/changed_meanwhile.h"

#include <string>

namespace tallowbox {
namespace {

class ChangedMeanwhileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "changed meanwhile"; }
    std::string message(int /*value*/) const override { return "the file was changed by another program meanwhile"; }
};

const ChangedMeanwhileCategory kChangedMeanwhileCategory;

}  // namespace

// The value is non-zero because an error_code holding 0 tests as no error.
std::error_code changed_meanwhile() { return {1, kChangedMeanwhileCategory}; }

bool is_changed_meanwhile(const std::error_code& error) { return error.category() == kChangedMeanwhileCategory; }

}  // namespace tallowbox
