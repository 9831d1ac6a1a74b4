#include "core/files/folder_id.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace tallowbox {

std::string folder_id_text(FolderId id) { return std::to_string(id.device) + ":" + std::to_string(id.inode); }

std::optional<FolderId> folder_id_from_text(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    const char* end = text.data() + text.size();
    auto read_device = std::from_chars(text.data(), text.data() + colon, device);
    auto read_inode = std::from_chars(text.data() + colon + 1, end, inode);
    if (read_device.ec != std::errc() || read_device.ptr != text.data() + colon || read_inode.ec != std::errc() ||
        read_inode.ptr != end) {
        return std::nullopt;
    }
    return FolderId{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
}

}  // namespace tallowbox
