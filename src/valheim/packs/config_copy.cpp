#include "valheim/packs/config_copy.h"

#include <algorithm>

#include "core/files/file_handle.h"
#include "core/hashing.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

Result<ConfigCopy, std::error_code> read_config_copy(const fs::path& file) {
    auto opened = open_for_reading(file);
    if (!opened) return fail(opened.error());
    auto size = opened->size();
    if (!size) return fail(size.error());
    if (*size <= kConfigCopyHeldWhole) {
        // Room for the whole file and the byte that would show it grew: one read and one that finds
        // the end. A file that grows past the bound while read is digested instead.
        constexpr std::uint64_t kGrowthStep = 64 * 1024;
        std::string bytes(*size + 1, '\0');
        std::uint64_t used = 0;
        for (;;) {
            auto n = opened->read_some({bytes.data() + used, bytes.size() - used});
            if (!n) return fail(n.error());
            if (*n == 0) break;
            used += *n;
            if (used > kConfigCopyHeldWhole) break;
            if (used == bytes.size()) bytes.resize(std::min(used + kGrowthStep, kConfigCopyHeldWhole + 1));
        }
        if (used <= kConfigCopyHeldWhole) {
            bytes.resize(used);
            return ConfigCopy{std::move(bytes), {}};
        }
    }
    auto digest = sha256_file_hex(file);
    if (!digest) return fail(digest.error());
    return ConfigCopy{{}, std::move(digest).value()};
}

}  // namespace tallowbox::valheim
