#pragma once
// The codes of a list of diagnostics, in order: what most discovery tests compare.

#include <string>
#include <vector>

#include "discovery/inspection_records.h"

namespace tallowbox::testing {

inline std::vector<std::string> codes(const std::vector<Diagnostic>& diagnostics) {
    std::vector<std::string> out;
    for (const auto& d : diagnostics) out.push_back(d.code);
    return out;
}

}  // namespace tallowbox::testing
