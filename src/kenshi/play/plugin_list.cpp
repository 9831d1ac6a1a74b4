/*
 * Turns the RE_Kenshi line of a plug-in list on or off, writing the file only when its text would
 * differ. A sync asks plugin_list_change for the new text, which reads the file and passes it
 * through with_re_kenshi_line, a function of text alone; what comes back is either a failure,
 * nothing to do, or the whole text to write. A failed write is then put into the player's words.
 * No state is kept between calls.
 */
#include "kenshi/play/plugin_list.h"

#include <optional>
#include <vector>

#include "core/files/atomic_write.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "core/text/lines.h"
#include "core/text/unicode.h"
#include "kenshi/data_folder_hint.h"

namespace tallowbox::kenshi {
namespace {

constexpr std::string_view kReKenshiLine = "Plugin=RE_Kenshi";

bool is_re_kenshi_line(std::string_view line) {
    return to_lower_ascii(trim_white_space(line)) == to_lower_ascii(kReKenshiLine);
}

}  // namespace

std::string with_re_kenshi_line(std::string_view text, bool enable) {
    std::vector<std::string_view> lines;
    bool placed = false;
    // Switched on, "A=1", " plugin=re_kenshi", "B=2", "Plugin=RE_Kenshi" becomes "A=1",
    // "Plugin=RE_Kenshi", "B=2": the first match is respelled in its place and the second dropped.
    // Switched off, both go.
    for (std::string_view line : split_text_lines(text)) {
        if (!is_re_kenshi_line(line)) {
            lines.push_back(line);
        } else if (enable && !placed) {
            lines.push_back(kReKenshiLine);
            placed = true;
        }
    }
    if (enable && !placed) lines.push_back(kReKenshiLine);
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) result.push_back('\n');
        result.append(lines[i]);
    }
    // A last blank line becomes the final line end rather than a line of its own.
    if (!result.empty() && !result.ends_with('\n')) result.push_back('\n');
    return result;
}

Result<std::optional<std::string>> plugin_list_change(const std::filesystem::path& plugin_list, bool enable) {
    // Stays empty when there is no plain file; with the switch on, the new text then differs from
    // it and the list gets created.
    std::string old_text;
    if (is_plain_file(plugin_list)) {
        auto text = read_utf8_file(plugin_list);
        if (!text) {
            return command_error("CONFIG_READ",
                                 "Tallowbox could not read Plugins_x64.cfg. Confirm the Kenshi install is writable, "
                                 "then try Play again.");
        }
        old_text = std::move(text).value();
    } else if (!enable) {
        return std::optional<std::string>{};
    }
    std::string new_text = with_re_kenshi_line(old_text, enable);
    // The whole text is compared, not just the switch: a list that has the right line but lacks
    // its final line end still counts as changed.
    if (new_text == old_text) return std::optional<std::string>{};
    return std::optional<std::string>{std::move(new_text)};
}

CommandError plugin_list_write_failure(const std::filesystem::path& plugin_list, const std::error_code& error) {
    if (disk_full(error)) {
        return command_error("CONFIG_WRITE", "Tallowbox could not update Plugins_x64.cfg. " +
                                                 no_space_left(plugin_list.parent_path()) + " Then try Play again.");
    }
    if (classify_fs_error(error) == FsErrorKind::kPermissionDenied) {
        return command_error("PERMISSION_FAILURE",
                             "Tallowbox does not have permission to update Plugins_x64.cfg. Close Kenshi and try Play "
                             "again.");
    }
    return command_error("CONFIG_WRITE",
                         "Tallowbox could not update Plugins_x64.cfg. Confirm the Kenshi install is writable, then "
                         "try Play again.");
}

Result<void> sync_re_kenshi_plugin_line(const std::filesystem::path& plugin_list, bool enable) {
    auto change = plugin_list_change(plugin_list, enable);
    if (!change) return std::move(change).error();
    // Two levels are unwrapped here: a failed Result was returned above, and an empty optional
    // inside a good one means the file already fits, so it is not touched.
    if (!*change) return {};
    // Replaced whole: a write cut short (a full disk) would leave the game's plugin list cut.
    if (auto written = atomic_replace_by_step(plugin_list, **change); !written) {
        return plugin_list_write_failure(plugin_list, written.error().error);
    }
    return {};
}

}  // namespace tallowbox::kenshi
