/*
 * Compares lengths first, then strikes off the expected bytes piece by piece as the file yields
 * them.
 */
#include "core/files/file_holds.h"

#include <array>
#include <cstring>

#include "core/files/file_handle.h"

namespace tallowbox {

bool file_holds(const std::filesystem::path& file, std::string_view bytes) {
    auto opened = open_for_reading(file);
    if (!opened) return false;
    auto size = opened->size();
    if (!size || *size != bytes.size()) return false;
    std::array<char, 64 * 1024> buffer;
    while (true) {
        auto read = opened->read_some(buffer);
        if (!read) return false;
        // Bytes left over mean the file ended short of the size taken above.
        if (*read == 0) return bytes.empty();
        // The length check comes first: memcmp would overrun `bytes` if the file grew meanwhile.
        if (*read > bytes.size() || std::memcmp(buffer.data(), bytes.data(), *read) != 0) return false;
        bytes.remove_prefix(*read);
    }
}

}  // namespace tallowbox
