#pragma once
// The configuration editor's records as they travel to and from the page.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/codec.h"
#include "valheim/config/config_setting.h"

namespace tallowbox::valheim {

// What a document's text and settings are views into, shared by its copies.
struct ConfigTexts {
    std::string text;                          // lossy UTF-8
    std::optional<std::string> pack_baseline;  // lossy UTF-8
    JoinedDescriptions joined_descriptions;
};

struct ConfigDocument {
    std::string file_name;     // as validated
    std::string path;          // display form
    std::string content_hash;  // SHA-256 of the bytes as read
    std::string_view text;     // lossy UTF-8
    bool generated = true;
    bool has_pack_baseline = false;
    bool is_dirty_from_pack = true;
    std::vector<ConfigSetting> entries;
    std::shared_ptr<const ConfigTexts> texts;  // keeps text and entries valid; not written
};

struct ConfigFileSummary {
    std::string file_name;  // as found on disk
    bool generated = true;
    bool has_pack_baseline = false;
    bool operator==(const ConfigFileSummary&) const = default;
};

struct ConfigFileList {
    std::string profile_id;
    std::string workspace_path;
    bool generated = false;
    std::optional<std::string> explanation;  // why the list is empty
    std::vector<ConfigFileSummary> files;
};

struct ConfigValueChange {
    std::string section;
    std::string key;
    std::string value;
};

struct ConfigSaveRequest {
    std::string file_name;
    std::string expected_hash;
    // "text" or "structured"; kept as text because an unknown mode is refused only after the
    // hash check, by the body.
    std::string mode;
    std::optional<std::string> text;
    std::optional<std::vector<ConfigValueChange>> values;
};

struct ConfigSaveResult {
    std::string file_name;
    std::string content_hash;  // of the bytes written
    std::optional<std::string> previous_copy_path;
    // Where the text another program saved over the file after it was checked is kept (the
    // previous copy); none when the file was as checked.
    std::optional<std::string> outside_change_path;
};

constexpr auto json_record(json::Is<ConfigDocument>) {
    return json::record<ConfigDocument>(
        "ConfigDocument", json::UnknownKeys::Ignore, json::field("fileName", &ConfigDocument::file_name),
        json::field("path", &ConfigDocument::path), json::field("contentHash", &ConfigDocument::content_hash),
        json::field("text", &ConfigDocument::text), json::field("generated", &ConfigDocument::generated),
        json::field("hasPackBaseline", &ConfigDocument::has_pack_baseline),
        json::field("isDirtyFromPack", &ConfigDocument::is_dirty_from_pack),
        json::field("entries", &ConfigDocument::entries));
}

constexpr auto json_record(json::Is<ConfigFileSummary>) {
    return json::record<ConfigFileSummary>("ConfigFileSummary", json::UnknownKeys::Ignore,
                                           json::field("fileName", &ConfigFileSummary::file_name),
                                           json::field("generated", &ConfigFileSummary::generated),
                                           json::field("hasPackBaseline", &ConfigFileSummary::has_pack_baseline));
}

constexpr auto json_record(json::Is<ConfigFileList>) {
    return json::record<ConfigFileList>(
        "ConfigFileList", json::UnknownKeys::Ignore, json::field("profileId", &ConfigFileList::profile_id),
        json::field("workspacePath", &ConfigFileList::workspace_path),
        json::field("generated", &ConfigFileList::generated), json::field("explanation", &ConfigFileList::explanation),
        json::field("files", &ConfigFileList::files));
}

constexpr auto json_record(json::Is<ConfigValueChange>) {
    return json::record<ConfigValueChange>(
        "ConfigValueChange", json::UnknownKeys::Ignore, json::field("section", &ConfigValueChange::section),
        json::field("key", &ConfigValueChange::key), json::field("value", &ConfigValueChange::value));
}

constexpr auto json_record(json::Is<ConfigSaveRequest>) {
    return json::record<ConfigSaveRequest>(
        "ConfigSaveRequest", json::UnknownKeys::Ignore, json::field("fileName", &ConfigSaveRequest::file_name),
        json::field("expectedHash", &ConfigSaveRequest::expected_hash), json::field("mode", &ConfigSaveRequest::mode),
        json::field("text", &ConfigSaveRequest::text), json::field("values", &ConfigSaveRequest::values));
}

constexpr auto json_record(json::Is<ConfigSaveResult>) {
    return json::record<ConfigSaveResult>("ConfigSaveResult", json::UnknownKeys::Ignore,
                                          json::field("fileName", &ConfigSaveResult::file_name),
                                          json::field("contentHash", &ConfigSaveResult::content_hash),
                                          json::field("previousCopyPath", &ConfigSaveResult::previous_copy_path),
                                          json::field("outsideChangePath", &ConfigSaveResult::outside_change_path));
}

}  // namespace tallowbox::valheim
