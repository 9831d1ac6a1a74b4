/*
 * Turns a save request into one write of a whole configuration file. The command body validates
 * the profile id and asks whether its session is live; the save then takes that answer, reads the
 * file, compares hashes and builds the new text. Both editing modes end in the same size check and
 * the same write. An error at an earlier step returns before that write is reached.
 */
#include "valheim/config/config_save.h"

#include "valheim/config/config_files.h"
#include "valheim/config/config_rewrite.h"
#include "core/text/folder_name_id.h"
#include "valheim/session/session_status.h"

namespace tallowbox::valheim {
namespace {

// A text the editor could not open again is refused, so the saved file stays editable.
Result<ConfigSaveResult> write_loadable_text(const std::filesystem::path& profiles_dir, std::string_view profile_id,
                                             const ConfigSaveRequest& request, std::string_view text) {
    // A text of exactly the limit still passes. Structured edits need the check too, since a
    // longer value can push a file that was within the limit over it.
    if (text.size() > kConfigFileLimit) {
        return command_error("CONFIG_SIZE",
                             "That configuration text is larger than 1 MiB (1,048,576 bytes), the most the editor can "
                             "open. The file was not changed.");
    }
    // The caller's hash goes along because the earlier comparison only covers the moment of that
    // read.
    return write_plugin_config_file(profiles_dir, profile_id, request.file_name, text, request.expected_hash);
}

}  // namespace

Result<ConfigSaveResult> save_plugin_config_file(const std::filesystem::path& profiles_dir, std::string_view profile_id,
                                                 const ConfigSaveRequest& request, bool running) {
    if (running) {
        return command_error(
            "PROFILE_RUNNING",
            "Configuration is read-only while this profile is running. Exit the game, then edit again.");
    }
    auto current = read_plugin_config_text(profiles_dir, profile_id, request.file_name);
    if (!current) return std::move(current).error();
    if (current->content_hash != request.expected_hash) {
        return command_error("CONFIG_CHANGED",
                             "The file changed outside Tallowbox. Reload it before saving so your edits are not "
                             "overwritten.");
    }
    if (request.mode == "text") {
        // A text request without a text writes the current text back instead of emptying the file.
        return write_loadable_text(profiles_dir, profile_id, request, request.text ? *request.text : current->text);
    }
    if (request.mode == "structured") {
        // With no values the rewrite returns the text unchanged. The static vector gives both
        // branches an lvalue, so the request's values are not copied.
        static const std::vector<ConfigValueChange> kNoChanges;
        auto text = apply_config_value_changes(current->text, request.values ? *request.values : kNoChanges);
        if (!text) return std::move(text).error();
        return write_loadable_text(profiles_dir, profile_id, request, *text);
    }
    return command_error("INVALID_CONFIG", "Choose structured or text editing.");
}

Result<ConfigSaveResult> save_valheim_config(const std::filesystem::path& profiles_dir,
                                             ValheimSessionSlot& session_slot, const std::string& profile_id,
                                             const ConfigSaveRequest& request) {
    auto id = validate_profile_id(profile_id);
    if (!id) return std::move(id).error();
    auto live = valheim_session_live(session_slot, *id);
    if (!live) return std::move(live).error();
    return save_plugin_config_file(profiles_dir, *id, request, *live);
}

}  // namespace tallowbox::valheim
