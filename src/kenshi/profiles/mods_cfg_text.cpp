/*
 * Reads load-order text into trimmed lines and module names, and builds the text that is written
 * back. Lines pass through one trimming path, and module_name_fault is the single test behind both
 * check_module_name, which explains a refusal, and is_module_name, which only answers yes or no.
 * Text read from a file is treated leniently, lines that name no module being passed over or kept,
 * while names given by a caller are refused at the first bad one. The functions that return views
 * point into the text they were given, so that text must outlive the result.
 */
#include "kenshi/profiles/mods_cfg_text.h"

#include <unordered_set>

#include "core/text/byte_order_mark.h"
#include "core/text/lines.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tallowbox::kenshi {
namespace {

// The part of the module name rule a name breaks first.
enum class NameFault { kNone, kNotUtf8, kControlCharacter, kNotModule, kNotFileName, kComment };

// The first broken rule wins, so the order decides the message: "a/b.txt" is reported as no
// module, "#a/b.mod" as no file name. UTF-8 comes first because the later messages quote the
// name's bytes unchanged.
NameFault module_name_fault(std::string_view name) {
    if (!is_valid_utf8(name)) return NameFault::kNotUtf8;
    // A line break inside a name would split it into two lines of mods.cfg; no Windows file name
    // holds a control character, so no real module does.
    if (has_control_character(name)) return NameFault::kControlCharacter;
    if (!to_lower_ascii(name).ends_with(".mod")) return NameFault::kNotModule;
    if (name.find_first_of("/\\:") != std::string_view::npos) return NameFault::kNotFileName;
    if (is_mods_cfg_comment(name)) return NameFault::kComment;
    return NameFault::kNone;
}

}  // namespace

bool is_mods_cfg_comment(std::string_view trimmed_line) { return trimmed_line.starts_with('#'); }

std::string_view mods_cfg_body(std::string_view text) {
    while (text.starts_with(kUtf8ByteOrderMark)) text = without_byte_order_mark(text);
    return text;
}

// Trimming is repeated after each mark taken off, since a mark can hide white space and that white
// space another mark: mark, space, mark, "A.mod" ends as "A.mod".
std::string_view trim_mods_cfg_line(std::string_view line) {
    std::string_view trimmed = trim_white_space(line);
    while (trimmed.starts_with(kUtf8ByteOrderMark)) trimmed = trim_white_space(without_byte_order_mark(trimmed));
    return trimmed;
}

std::vector<std::string_view> mods_cfg_trimmed_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : split_text_lines(mods_cfg_body(text))) {
        std::string_view trimmed = trim_mods_cfg_line(line);
        if (!trimmed.empty()) lines.push_back(trimmed);
    }
    return lines;
}

std::vector<std::string_view> mods_cfg_entry_lines(std::string_view text) {
    auto lines = mods_cfg_trimmed_lines(text);
    std::erase_if(lines, is_mods_cfg_comment);
    return lines;
}

std::uint64_t count_mods_cfg_entries(std::string_view text) { return mods_cfg_trimmed_lines(text).size(); }

std::string mods_cfg_written_form(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text.append(name).push_back('\n');
    return text;
}

Result<void> check_module_name(std::string_view name) {
    switch (module_name_fault(name)) {
        case NameFault::kNone: return {};
        case NameFault::kNotUtf8:
            return command_error("MOD_MODULE_INVALID",
                                 "'" + utf8_lossy(name) + "' is not UTF-8 text, so no load order can name it.");
        case NameFault::kControlCharacter:
            // The name is not quoted here, as its line break or control character would land in
            // the message.
            return command_error("MOD_MODULE_INVALID",
                                 "Module names cannot hold line breaks or other control characters.");
        case NameFault::kNotModule:
            return command_error("MOD_MODULE_INVALID", "'" + std::string(name) + "' is not a .mod module name.");
        case NameFault::kNotFileName:
            return command_error("MOD_MODULE_INVALID",
                                 "Module names must be filenames only (for example Dark Ages.mod).");
        case NameFault::kComment:
            return command_error("MOD_MODULE_INVALID", "'" + std::string(name) +
                                                           "' starts with #, which makes a comment line of a load "
                                                           "order. Rename the module file, then try again.");
    }
    return {};
}

bool is_module_name(std::string_view name) { return module_name_fault(name) == NameFault::kNone; }

Result<std::vector<std::string>> normalize_module_names(const std::vector<std::string>& entries) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (const auto& entry : entries) {
        std::string_view name = trim_mods_cfg_line(entry);
        // Skipped before the check, which would refuse an empty name for not ending in ".mod".
        if (name.empty()) continue;
        if (auto valid = check_module_name(name); !valid) return std::move(valid).error();
        // The lower-case key only finds repeats; the spelling kept is the first one given. "
        // A.mod", "", "a.MOD", "B.mod" gives "A.mod", "B.mod".
        if (seen.insert(to_lower_ascii(name)).second) kept.emplace_back(name);
    }
    return kept;
}

std::vector<std::string_view> mods_cfg_modules(std::string_view text) {
    std::vector<std::string_view> modules;
    std::unordered_set<std::string> seen;
    for (std::string_view line : mods_cfg_trimmed_lines(text)) {
        if (is_module_name(line) && seen.insert(to_lower_ascii(line)).second) modules.push_back(line);
    }
    return modules;
}

// With "#top", "A.mod", "#mid", "B.mod", "C.mod", "#end" and the new order C.mod, A.mod, the kept
// lines have 0, 1 and 2 listed modules above them, B.mod not counting. The result is "#top",
// "C.mod", "#mid", "A.mod", "#end".
std::string mods_cfg_with_modules(std::string_view text, const std::vector<std::string>& modules) {
    std::unordered_set<std::string> listed;
    for (const auto& module : modules) listed.insert(to_lower_ascii(module));
    // Each kept line with the number of still-listed modules above it: never more than the new list
    // holds, and never falling in file order.
    struct KeptLine {
        std::string_view line;
        std::size_t modules_above = 0;
    };
    std::vector<KeptLine> kept;
    // A set, so a module listed twice in the old text counts once. Without that a count could
    // exceed the size of the new list and its line would never be placed.
    std::unordered_set<std::string> above;
    for (std::string_view line : mods_cfg_trimmed_lines(text)) {
        if (!is_module_name(line)) {
            kept.push_back({line, above.size()});
        } else if (std::string key = to_lower_ascii(line); listed.contains(key)) {
            above.insert(std::move(key));
        }
    }
    std::vector<std::string> lines;
    auto next = kept.begin();
    // Runs one round more than there are modules: the last round puts down the lines that stand
    // below the final module, and only then stops.
    for (std::size_t placed = 0;; ++placed) {
        for (; next != kept.end() && next->modules_above <= placed; ++next) lines.emplace_back(next->line);
        if (placed == modules.size()) break;
        lines.push_back(modules[placed]);
    }
    return mods_cfg_written_form(lines);
}

}  // namespace tallowbox::kenshi
