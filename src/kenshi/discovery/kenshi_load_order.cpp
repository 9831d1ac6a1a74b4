/*
 * Reads data/mods.cfg into numbered entries and later matches them with the installed mods.
 * inspect_kenshi_load_order judges each line by its text alone and leaves names ending in .mod as
 * unknown. Once the mods are scanned, resolve_kenshi_load_order settles those entries as resolved
 * or not installed, and marks the mods they enable. Names are matched in ASCII lower case on both
 * sides. Blank and malformed lines keep their text and their position, so the numbering follows
 * the lines of the file.
 */
#include "kenshi/discovery/kenshi_load_order.h"

#include <sys/stat.h>

#include <unordered_map>

#include "core/display_path.h"
#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "core/text/lines.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "discovery/inspection_text.h"
#include "kenshi/profiles/mods_cfg_text.h"

namespace tallowbox {
namespace {

std::string quoted_sentence(std::string_view before, std::string_view text, std::string_view after) {
    std::string sentence(before);
    sentence.append(text).append(after);
    return sentence;
}

std::string not_installed_sentence(std::string_view module) {
    return quoted_sentence("Enabled entry '", module, "' was not found in the discovered mod inventory.");
}

// "Foo.MOD" becomes unknown until it is resolved, while "Foo" is malformed with a diagnostic. The
// raw line is kept beside the trimmed name. A blank line gets no module name at all, so code using
// the name has to test for it first.
LoadOrderEntry classify_line(std::uint64_t position, std::string_view line) {
    LoadOrderEntry entry;
    entry.position = position;
    entry.raw = std::string(line);
    std::string_view trimmed = kenshi::trim_mods_cfg_line(line);
    if (trimmed.empty()) {
        entry.state = LoadOrderEntryState::kMalformed;
        entry.diagnostic = "A blank load-order entry was preserved.";
        return entry;
    }
    entry.module_filename = std::string(trimmed);
    if (to_lower_ascii(trimmed).ends_with(".mod")) {
        entry.state = LoadOrderEntryState::kUnknown;
    } else {
        entry.state = LoadOrderEntryState::kMalformed;
        entry.diagnostic = quoted_sentence("Load-order entry '", trimmed, "' does not name a .mod module.");
    }
    return entry;
}

// The size is asked first because a too-large failure can come with an empty error code, as the
// one built in inspect_kenshi_load_order does.
CommandError read_failure(const ReadFailure& failure) {
    if (failure.too_large) {
        return command_error("MALFORMED_CONFIGURATION", "Kenshi's load-order file exceeds the safe inspection limit.");
    }
    if (classify_fs_error(failure.error) == FsErrorKind::kPermissionDenied) {
        return command_error("PERMISSION_FAILURE", "Tallowbox cannot read Kenshi's load-order file.");
    }
    return command_error("FILE_UNREADABLE", "Kenshi's load-order file could not be read.");
}

}  // namespace

Result<LoadOrderInspection> inspect_kenshi_load_order(const std::filesystem::path& installation) {
    std::filesystem::path file = installation / "data" / "mods.cfg";
    LoadOrderInspection inspection;
    inspection.path = display_path(file);

    struct stat info {};
    // An absent file ends here as a result with a warning and no entries, not as an error, so the
    // caller can still report the rest of the folder.
    if (::stat(file.c_str(), &info) != 0) {
        inspection.status = LoadOrderStatus::kMissing;
        inspection.diagnostics.push_back(
            {"LOAD_ORDER_MISSING", DiagnosticSeverity::kWarning, "Kenshi's data/mods.cfg file was not found."});
        return inspection;
    }
    // Turns an oversized file away before it is opened; one of exactly the limit passes. The read
    // below has the same limit, as the file can grow in between.
    if (static_cast<std::uint64_t>(info.st_size) > kInspectionTextLimit) {
        return read_failure(ReadFailure{true, {}});
    }
    // Opened without waiting: a named pipe in its place would hold the inspection for ever.
    auto bytes = read_limited_regular(file, kInspectionTextLimit);
    if (!bytes) return read_failure(bytes.error());

    // Has to be settled before the next line, which moves the bytes away when they are valid.
    bool valid_utf8 = is_valid_utf8(*bytes);
    std::string text = valid_utf8 ? std::move(bytes).value() : utf8_lossy(*bytes);

    bool any_malformed = false;
    std::uint64_t position = 0;
    // The lines are views, so the text has to outlive the loop; each entry takes its own copy. The
    // position counts from 0 and goes up for blank and malformed lines too.
    for (std::string_view line : split_text_lines(kenshi::mods_cfg_body(text))) {
        LoadOrderEntry entry = classify_line(position++, line);
        any_malformed = any_malformed || entry.state == LoadOrderEntryState::kMalformed;
        inspection.entries.push_back(std::move(entry));
    }

    inspection.status = any_malformed ? LoadOrderStatus::kMalformed : LoadOrderStatus::kClean;
    // Invalid bytes make the whole file malformed, even when each line passed by itself after the
    // replacement.
    if (!valid_utf8) {
        inspection.status = LoadOrderStatus::kMalformed;
        inspection.diagnostics.push_back({"LOAD_ORDER_ENCODING", DiagnosticSeverity::kWarning,
                                          "The load-order file contains invalid UTF-8; unreadable bytes were "
                                          "preserved as replacement characters."});
    }
    return inspection;
}

// Lower-casing makes "Foo.mod" and "foo.mod" one key, so look-ups must lower-case their name in
// the same way.
std::unordered_set<std::string> installed_module_keys(const std::vector<InstalledMod>& mods) {
    std::unordered_set<std::string> keys;
    keys.reserve(mods.size());
    for (const auto& mod : mods) keys.insert(to_lower_ascii(mod.module_filename));
    return keys;
}

// Works in both directions: the entries' positions go to the mods first, then the mods' names
// decide the state of the entries. Both lists are changed in place, and neither is reordered.
void resolve_kenshi_load_order(std::vector<LoadOrderEntry>& entries, std::vector<InstalledMod>& mods) {
    struct Positions {
        std::uint64_t first = 0;
        std::size_t count = 0;
    };
    std::unordered_map<std::string, Positions> positions;
    positions.reserve(entries.size());
    // A comment line is shown as the line it is, but enables nothing: every other reader of load
    // orders passes over it, and no module name starts with "#".
    auto names_a_module = [](const LoadOrderEntry& entry) {
        return entry.module_filename && !kenshi::is_mods_cfg_comment(*entry.module_filename);
    };
    for (const auto& entry : entries) {
        if (!names_a_module(entry)) continue;
        auto& slot = positions[to_lower_ascii(*entry.module_filename)];
        // The first mention sets the position and later ones only raise the count: with "A.mod" at
        // 0 and "a.mod" at 4, the mod gets position 0 and the duplicate warning.
        if (slot.count++ == 0) slot.first = entry.position;
    }

    for (auto& mod : mods) {
        auto found = positions.find(to_lower_ascii(mod.module_filename));
        // A mod without an entry is left just as it came in.
        if (found == positions.end()) continue;
        mod.enabled = true;
        mod.load_order_position = found->second.first;
        if (found->second.count > 1) {
            mod.diagnostics.push_back({"DUPLICATE_LOAD_ORDER_ENTRY", DiagnosticSeverity::kWarning,
                                       "This module appears more than once in the load order."});
        }
    }

    auto installed = installed_module_keys(mods);
    for (auto& entry : entries) {
        // Malformed entries keep the state and the sentence they got when the line was read.
        if (entry.state == LoadOrderEntryState::kMalformed || !names_a_module(entry)) continue;
        if (installed.contains(to_lower_ascii(*entry.module_filename))) {
            entry.state = LoadOrderEntryState::kResolved;
            // Drops a not-installed sentence that an earlier run over the same entries may have
            // set.
            entry.diagnostic.reset();
        } else {
            entry.state = LoadOrderEntryState::kUnknown;
            entry.diagnostic = not_installed_sentence(*entry.module_filename);
        }
    }
}

}  // namespace tallowbox
