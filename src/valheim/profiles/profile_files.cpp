#include "valheim/profiles/profile_files.h"

#include "core/files/atomic_write.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"

namespace tallowbox::valheim {

Result<std::string> read_profile_file(const std::filesystem::path& file) {
    auto content = read_file(file);
    if (!content) return command_error("FILE_UNREADABLE", "A configuration file could not be read.");
    return std::move(content).value();
}

Result<void> write_profile_file(const std::filesystem::path& file, std::string_view bytes) {
    auto parent = file.parent_path();
    if ((!parent.empty() && !create_folders(parent)) || !atomic_replace_by_step(file, bytes)) {
        return command_error(kConfigFileUnwritable);
    }
    return {};
}

}  // namespace tallowbox::valheim
