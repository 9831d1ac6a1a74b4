#pragma once
// The warnings list of a Kenshi inspection: copies of the findings the user should see, gathered
// from the whole result. Info diagnostics stay only on the record where they arise.

#include <vector>

#include "discovery/inspection_records.h"

namespace tallowbox {

// The validation's warning and error diagnostics, starting a new list.
std::vector<Diagnostic> warnings_from_validation(const std::vector<Diagnostic>& validation);

// Warning and error diagnostics of the enabled mods, in mod order.
void append_enabled_mod_warnings(std::vector<Diagnostic>& warnings, const std::vector<InstalledMod>& mods);

// One LOAD_ORDER_ENTRY warning per entry that carries a diagnostic text.
void append_load_order_entry_warnings(std::vector<Diagnostic>& warnings, const std::vector<LoadOrderEntry>& entries);

// Warning and error diagnostics of one runtime component.
void append_component_warnings(std::vector<Diagnostic>& warnings, const std::vector<Diagnostic>& component);

}  // namespace tallowbox
