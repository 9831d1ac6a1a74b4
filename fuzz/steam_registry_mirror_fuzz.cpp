// Arbitrary bytes as Steam's registry mirror (~/.steam/registry.vdf): the reader must never
// crash, however the quotes, braces and comments are nested or left open, and a value it finds
// is valid UTF-8 no longer than the text it came from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text/utf8.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto hive : {platform::RegistryHive::kCurrentUser, platform::RegistryHive::kLocalMachine}) {
        for (std::string_view name : {"SteamPath", "InstallPath", "steamexe"}) {
            auto value = platform::steam_mirror_value(text, hive, name);
            if (!value) continue;
            if (!is_valid_utf8(*value)) std::abort();
            // Lossy decoding turns each bad byte into three.
            if (value->size() > 3 * text.size()) std::abort();
        }
    }
    return 0;
}
