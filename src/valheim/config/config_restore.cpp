/*
 * Puts a configuration file back to its plugin's defaults or to the pack's copy. Both entry points
 * at the end go through one guard, which validates the profile id, asks whether a session is live
 * and calls the chosen restore with the answer. Each restore reloads the file and compares its
 * hash with the caller's before building the new text, then hands that text to the shared writer,
 * which keeps the previous copy.
 */
#include "valheim/config/config_restore.h"

#include "valheim/config/config_files.h"
#include "valheim/config/config_rewrite.h"
#include "core/text/folder_name_id.h"
#include "valheim/session/session_status.h"

namespace tallowbox::valheim {
namespace {

// The start both restores share: not while the profile runs, and only over the version the
// caller saw.
Result<ConfigDocument> load_unchanged(const std::filesystem::path& profiles_dir, const RestoreRequest& request,
                                      std::string_view changed_message) {
    // Tested before any disk access, so a running profile gets PROFILE_RUNNING even when the file
    // is missing or has changed.
    if (request.running) {
        return command_error("PROFILE_RUNNING", "Configuration is read-only while this profile is running.");
    }
    auto document = load_plugin_config_file(profiles_dir, request.profile_id, request.file_name);
    if (!document) return std::move(document).error();
    // The hash covers the bytes as read, not the decoded text, so an edit that alters only
    // undecodable bytes still counts as a change.
    if (document->content_hash != request.expected_hash) return command_error("CONFIG_CHANGED", changed_message);
    return document;
}

using Restore = Result<ConfigSaveResult> (*)(const std::filesystem::path&, const RestoreRequest&);

// The restore comes in as a function pointer, so both kinds pass the same checks in the same
// order.
Result<ConfigSaveResult> guarded_restore(const std::filesystem::path& profiles_dir, ValheimSessionSlot& session_slot,
                                         const std::string& profile_id, const std::string& file_name,
                                         const std::string& expected_hash, Restore restore) {
    auto id = validate_profile_id(profile_id);
    if (!id) return std::move(id).error();
    auto live = valheim_session_live(session_slot, *id);
    if (!live) return std::move(live).error();
    // A live session is not refused here: the flag travels in the request, and load_unchanged
    // turns it into the error.
    return restore(profiles_dir, RestoreRequest{*id, file_name, expected_hash, *live});
}

}  // namespace

// Changes only the settings whose entries carry a default; the rest of the text is left to the
// rewrite. A setting already at its default is listed too, so a file with nothing to change is
// still written again.
Result<ConfigSaveResult> restore_plugin_default_values(const std::filesystem::path& profiles_dir,
                                                       const RestoreRequest& request) {
    auto document = load_unchanged(profiles_dir, request,
                                   "The file changed outside Tallowbox. Reload it before restoring plugin defaults.");
    if (!document) return std::move(document).error();
    std::vector<ConfigValueChange> changes;
    changes.reserve(document->entries.size());
    for (const auto& entry : document->entries) {
        if (entry.default_value) {
            // Copied into strings because the entries hold views and are dropped before the
            // rewrite uses the changes.
            changes.push_back({std::string(entry.section), std::string(entry.key), std::string(*entry.default_value)});
        }
    }
    if (changes.empty()) {
        return command_error("CONFIG_DEFAULT_MISSING",
                             "This file does not include plugin default metadata. Use pack defaults or edit the text.");
    }
    // The settings are done with: their memory serves the rewrite.
    document->entries = {};
    // The text is a view as well, but the document's shared texts own its bytes, so clearing the
    // entries leaves it valid.
    auto text = apply_config_value_changes(document->text, changes);
    if (!text) return std::move(text).error();
    // The hash goes on to the writer, which compares it with the copy that came out of the file's
    // place and so notices a save made after the check above.
    return write_plugin_config_file(profiles_dir, request.profile_id, request.file_name, *text, request.expected_hash);
}

// Replaces the whole file with the pack's copy, so settings and comments found only in the current
// file survive just in the previous copy.
Result<ConfigSaveResult> restore_pack_default_file(const std::filesystem::path& profiles_dir,
                                                   const RestoreRequest& request) {
    auto document = load_unchanged(profiles_dir, request,
                                   "The file changed outside Tallowbox. Reload it before restoring pack defaults.");
    if (!document) return std::move(document).error();
    if (!document->has_pack_baseline) {
        return command_error("CONFIG_BASELINE_MISSING",
                             "This file has no pack default. Restore the plugin default instead, if one is known.");
    }
    // Read afresh instead of taken from the loaded document, whose copy is decoded lossily: this
    // read fails on bytes that are not UTF-8, so replacement characters are not written into the
    // file.
    auto baseline = read_pack_baseline_text(profiles_dir, request.profile_id, request.file_name);
    if (!baseline) return std::move(baseline).error();
    return write_plugin_config_file(profiles_dir, request.profile_id, request.file_name, *baseline,
                                    request.expected_hash);
}

Result<ConfigSaveResult> restore_valheim_mod_defaults(const std::filesystem::path& profiles_dir,
                                                      ValheimSessionSlot& session_slot, const std::string& profile_id,
                                                      const std::string& file_name, const std::string& expected_hash) {
    return guarded_restore(profiles_dir, session_slot, profile_id, file_name, expected_hash,
                           &restore_plugin_default_values);
}

Result<ConfigSaveResult> restore_valheim_pack_defaults(const std::filesystem::path& profiles_dir,
                                                       ValheimSessionSlot& session_slot, const std::string& profile_id,
                                                       const std::string& file_name, const std::string& expected_hash) {
    return guarded_restore(profiles_dir, session_slot, profile_id, file_name, expected_hash,
                           &restore_pack_default_file);
}

}  // namespace tallowbox::valheim
