#pragma once
// A Valheim profile's BepInEx configuration files: listing them, loading one as a document with
// its content hash, and writing one with a previous copy beside it and an atomic replacement.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "valheim/config/config_records.h"

namespace tallowbox::valheim {

// Configuration files above this size are refused, and never read further than it.
inline constexpr std::uint64_t kConfigFileLimit = 1024 * 1024;

// <workspace>/BepInEx/config: where a profile's configuration files live and are rewritten.
std::filesystem::path plugin_config_folder(const std::filesystem::path& workspace);

Result<ConfigFileList> list_plugin_config_files(const std::filesystem::path& profiles_dir,
                                                const std::string& profile_id);

// CONFIG_MISSING, CONFIG_SIZE and CONFIG_READ for the file; a missing or unreadable pack
// baseline only means the document has none.
Result<ConfigDocument> load_plugin_config_file(const std::filesystem::path& profiles_dir, std::string_view profile_id,
                                               std::string_view file_name);

// A file's text as a load gives it and the hash of its bytes, without its settings or the pack's
// copy: what a writer checks the caller's hash against and rewrites. The same errors as a load.
struct ConfigFileText {
    std::string text;  // lossy UTF-8
    std::string content_hash;
};
Result<ConfigFileText> read_plugin_config_text(const std::filesystem::path& profiles_dir, std::string_view profile_id,
                                               std::string_view file_name);

// Replaces the file with the text, keeping what comes out of its place as "<name>.previous":
// the text checked against `checked_hash` (the content hash of the bytes the caller read), or one
// another program saved over it since, which the answer then names in `outside_change_path`.
// CONFIG_WRITE on failure, which leaves the file as it was; CONFIG_CHANGED where, on a file system
// that cannot exchange two files, another program saved the file again each time it was kept.
Result<ConfigSaveResult> write_plugin_config_file(const std::filesystem::path& profiles_dir,
                                                  std::string_view profile_id, std::string_view file_name,
                                                  std::string_view text, std::string_view checked_hash);

// The pack's copy of the file, whole; CONFIG_READ when it cannot be read as UTF-8 text.
Result<std::string> read_pack_baseline_text(const std::filesystem::path& profiles_dir, std::string_view profile_id,
                                            std::string_view file_name);

}  // namespace tallowbox::valheim
