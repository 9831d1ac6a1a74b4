#include "valheim/config/config_files.h"

#include <array>
#include <functional>
#include <memory>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/files/replace_keeping_old.h"
#include "core/hashing.h"
#include "core/side_job.h"
#include "core/text/folder_name_id.h"
#include "core/text/text_order.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "valheim/config/bepinex_cfg.h"
#include "valheim/config/config_file_name.h"
#include "valheim/config/pack_baseline.h"
#include "valheim/packs/config_tree.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoWorkspace =
    "This profile has no isolated configuration folder yet. Launch a pack profile or install a pack first.";
constexpr std::string_view kNoConfigFolder =
    "Plugin configuration files are created the first time this profile launches with BepInEx. Launch once, then "
    "return here to edit them.";
constexpr std::string_view kNoFiles =
    "No configuration files are present yet. Launch this profile once so BepInEx can generate them.";
constexpr std::string_view kUnreadableFile = "Tallowbox cannot read that configuration file.";

// Below this size, reading and hashing on the helper is slower than here: its wake-up outweighs
// the work.
constexpr std::size_t kSmallestConfigForSideJob = 128 * 1024;

fs::path baseline_folder(const fs::path& workspace) { return workspace / "pack-baseline" / "config"; }

// Previous copies, marker copies, temporary files and anything that is not a plugin's settings
// file stay out of the list.
bool is_listed_config_name(std::string_view name) {
    static constexpr std::string_view kSkipped[] = {".previous", ".last-good"};
    static constexpr std::string_view kListed[] = {".cfg", ".yml", ".yaml"};
    const auto lower = to_lower_ascii(name);
    for (auto suffix : kSkipped) {
        if (lower.ends_with(suffix)) return false;
    }
    for (auto suffix : kListed) {
        if (lower.ends_with(suffix)) return true;
    }
    return false;
}

struct ConfigFileRef {
    fs::path workspace;
    std::string name;  // validated
    fs::path file() const { return plugin_config_folder(workspace) / name; }
};

Result<ConfigFileRef> config_file_ref(const fs::path& profiles_dir, std::string_view profile_id,
                                      std::string_view file_name) {
    auto workspace = profile_folder(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    auto name = validate_config_file_name(file_name);
    if (!name) return std::move(name).error();
    // A file in a sub-folder is reached through folders, none of which may lead elsewhere: a load
    // would show, and a save or restore replace, a file outside the profile.
    const std::pair<fs::path, std::string_view> roots[] = {
        {plugin_config_folder(*workspace), "The profile's configuration folder"},
        {baseline_folder(*workspace), "The profile's pack baseline"},
    };
    for (const auto& [root, held_by] : roots) {
        if (auto link = link_out_of(root, *name)) return config_link_out("INVALID_CONFIG", held_by, *link);
    }
    return ConfigFileRef{std::move(workspace).value(), std::move(name).value()};
}

// The bytes of the file, refused above the limit before and while reading.
Result<std::string> read_config_bytes(const fs::path& file) {
    if (!is_plain_file(file)) {
        return command_error("CONFIG_MISSING",
                             "That configuration file is not in this profile. Launch the profile if the plugin has "
                             "not created it yet.");
    }
    auto too_large = [] { return command_error("CONFIG_SIZE", "That configuration file is too large to edit here."); };
    std::error_code error;
    auto size = fs::file_size(file, error);
    if (error) return command_error("CONFIG_READ", kUnreadableFile);
    if (size > kConfigFileLimit) return too_large();
    auto bytes = read_limited(file, kConfigFileLimit);
    if (!bytes) return bytes.error().too_large ? too_large() : command_error("CONFIG_READ", kUnreadableFile);
    return std::move(bytes).value();
}

// A file's text as the editor shows it, with the bytes as read kept apart only when they are not
// UTF-8 (the content hash is of the bytes).
struct DecodedConfig {
    std::string text;  // lossy UTF-8
    std::optional<std::string> undecoded;
    const std::string& bytes() const { return undecoded ? *undecoded : text; }
};

Result<DecodedConfig> read_config_text(const fs::path& file) {
    auto bytes = read_config_bytes(file);
    if (!bytes) return std::move(bytes).error();
    if (is_valid_utf8(*bytes)) return DecodedConfig{std::move(bytes).value(), std::nullopt};
    auto text = utf8_lossy(*bytes);
    return DecodedConfig{std::move(text), std::move(bytes).value()};
}

// The pack's copy of the file, decoded; none when it cannot be read.
std::optional<std::string> read_pack_baseline(const fs::path& file) {
    auto read = read_file(file);
    if (!read) return std::nullopt;
    return utf8_text(std::move(read).value());
}

}  // namespace

fs::path plugin_config_folder(const fs::path& workspace) { return workspace / "BepInEx" / "config"; }

Result<ConfigFileList> list_plugin_config_files(const fs::path& profiles_dir, const std::string& profile_id) {
    auto folder_of_profile = profile_folder(profiles_dir, profile_id);
    if (!folder_of_profile) return std::move(folder_of_profile).error();
    const fs::path& workspace = *folder_of_profile;
    ConfigFileList list{profile_id, display_path(workspace), false, std::nullopt, {}};
    if (!status_readable(workspace)) {
        list.explanation = std::string(kNoWorkspace);
        return list;
    }
    const auto folder = plugin_config_folder(workspace);
    if (!status_readable(folder)) {
        list.explanation = std::string(kNoConfigFolder);
        return list;
    }
    auto entries = list_folder(folder);
    if (!entries) return command_error("CONFIG_READ", "Tallowbox cannot read the profile configuration folder.");
    for (const auto& entry : *entries) {
        if (!is_plain_file(entry.path) || !is_listed_config_name(entry.name)) continue;
        list.files.push_back({entry.name, true, is_plain_file(baseline_folder(workspace) / entry.path.filename())});
    }
    sort_case_insensitive(list.files, [](const ConfigFileSummary& file) { return file.file_name; });
    list.generated = !list.files.empty();
    if (!list.generated) list.explanation = std::string(kNoFiles);
    return list;
}

Result<ConfigDocument> load_plugin_config_file(const fs::path& profiles_dir, std::string_view profile_id,
                                               std::string_view file_name) {
    auto ref = config_file_ref(profiles_dir, profile_id, file_name);
    if (!ref) return std::move(ref).error();
    const auto file = ref->file();
    auto decoded = read_config_text(file);
    if (!decoded) return std::move(decoded).error();

    auto texts = std::make_shared<ConfigTexts>();
    texts->text = std::move(decoded->text);
    const auto& undecoded = decoded->undecoded;
    // The pack's copy is read and the bytes hashed on the helper thread while this one parses; a
    // small file's are made here after the parse. The pack's settings are read here after the
    // parse, where the comparison finds them in the cache.
    const bool offered = texts->text.size() >= kSmallestConfigForSideJob;
    SideJob<std::optional<std::string>> pack_text(
        [&] { return read_pack_baseline(baseline_folder(ref->workspace) / ref->name); }, offered);
    SideJob<std::string> content_hash([&] { return sha256_hex(undecoded ? *undecoded : texts->text); }, offered);
    auto entries = parse_bepinex_cfg(texts->text, texts->joined_descriptions);
    texts->pack_baseline = pack_text.finish();
    std::optional<PackBaseline> baseline;
    if (texts->pack_baseline) baseline.emplace(*texts->pack_baseline);

    ConfigDocument document;
    document.file_name = ref->name;
    document.path = display_path(file);
    document.text = texts->text;
    document.generated = true;
    document.entries = std::move(entries);
    auto comparison = compare_with_pack_baseline(document.entries, texts->text, baseline);
    document.has_pack_baseline = comparison.has_pack_baseline;
    document.is_dirty_from_pack = comparison.is_dirty_from_pack;
    document.content_hash = content_hash.finish();
    document.texts = std::move(texts);
    return document;
}

Result<ConfigFileText> read_plugin_config_text(const fs::path& profiles_dir, std::string_view profile_id,
                                               std::string_view file_name) {
    auto ref = config_file_ref(profiles_dir, profile_id, file_name);
    if (!ref) return std::move(ref).error();
    auto decoded = read_config_text(ref->file());
    if (!decoded) return std::move(decoded).error();
    auto hash = sha256_hex(decoded->bytes());
    return ConfigFileText{std::move(decoded->text), std::move(hash)};
}

Result<ConfigSaveResult> write_plugin_config_file(const fs::path& profiles_dir, std::string_view profile_id,
                                                  std::string_view file_name, std::string_view text,
                                                  std::string_view checked_hash) {
    auto ref = config_file_ref(profiles_dir, profile_id, file_name);
    if (!ref) return std::move(ref).error();
    const auto file = ref->file();

    auto previous = file;
    previous += ".previous";
    // By the step that failed, in KeepingReplaceStep order.
    static constexpr std::array<std::string_view, 5> kWriteFailures = {
        "Tallowbox cannot write a temporary configuration file.",
        "Tallowbox cannot write configuration text.",
        "Tallowbox could not keep a previous copy of this file.",
        "Tallowbox cannot replace the configuration file. It was left as it was.",
        "Tallowbox replaced the configuration file and kept its previous copy, but could not make sure both are "
        "stored on the disk.",
    };
    auto replaced = atomic_replace_keeping_old(file, previous, text);
    if (!replaced) {
        const auto& failure = replaced.error();
        if (failure.step == KeepingReplaceStep::kCommit && failure.error == std::errc::file_exists) {
            return command_error("CONFIG_CHANGED",
                                 "The file was saved outside Tallowbox while Tallowbox was saving it, and that save "
                                 "was kept. Reload it before saving so your edits are not overwritten.");
        }
        // A full disk is named with the folder: the player can free space there.
        const std::string_view step_failed = kWriteFailures[static_cast<std::size_t>(failure.step)];
        return write_failed({"CONFIG_WRITE", step_failed}, failure.error, file.parent_path());
    }
    ConfigSaveResult result{ref->name, sha256_hex(text), std::nullopt, std::nullopt};
    if (!*replaced) return result;
    result.previous_copy_path = display_path(previous);
    // What came out of the file's place is the previous copy; a text other than the one checked
    // was saved there by another program since, and the answer says where it is kept. One that
    // cannot be read back is named too: the player can look.
    auto came_out = sha256_file_hex(previous);
    if (!came_out || *came_out != checked_hash) result.outside_change_path = result.previous_copy_path;
    return result;
}

Result<std::string> read_pack_baseline_text(const fs::path& profiles_dir, std::string_view profile_id,
                                            std::string_view file_name) {
    auto ref = config_file_ref(profiles_dir, profile_id, file_name);
    if (!ref) return std::move(ref).error();
    auto text = read_file(baseline_folder(ref->workspace) / ref->name);
    if (!text || !is_valid_utf8(*text)) {
        return command_error("CONFIG_READ", "Tallowbox cannot read the pack default for this file.");
    }
    return std::move(text).value();
}

}  // namespace tallowbox::valheim
