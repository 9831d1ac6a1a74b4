/*
 * Gathers diagnostics from an inspection's records into one flat list. Validation starts the list
 * and the other functions append to it, so the order of the calls is the order of the list.
 * Validation, mods and components share one severity filter; load-order texts are wrapped as new
 * warnings.
 */
#include "kenshi/discovery/kenshi_warnings.h"

namespace tallowbox {
namespace {

void append_serious(std::vector<Diagnostic>& warnings, const std::vector<Diagnostic>& diagnostics) {
    for (const auto& diagnostic : diagnostics) {
        if (diagnostic.severity != DiagnosticSeverity::kInfo) warnings.push_back(diagnostic);
    }
}

}  // namespace

std::vector<Diagnostic> warnings_from_validation(const std::vector<Diagnostic>& validation) {
    std::vector<Diagnostic> warnings;
    append_serious(warnings, validation);
    return warnings;
}

void append_enabled_mod_warnings(std::vector<Diagnostic>& warnings, const std::vector<InstalledMod>& mods) {
    for (const auto& mod : mods) {
        // Findings of a disabled mod stay on its record, so `enabled` must be settled before this
        // call.
        if (mod.enabled) append_serious(warnings, mod.diagnostics);
    }
}

void append_load_order_entry_warnings(std::vector<Diagnostic>& warnings, const std::vector<LoadOrderEntry>& entries) {
    for (const auto& entry : entries) {
        if (entry.diagnostic) warnings.push_back({"LOAD_ORDER_ENTRY", DiagnosticSeverity::kWarning, *entry.diagnostic});
    }
}

void append_component_warnings(std::vector<Diagnostic>& warnings, const std::vector<Diagnostic>& component) {
    append_serious(warnings, component);
}

}  // namespace tallowbox
