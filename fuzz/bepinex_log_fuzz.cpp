// Arbitrary UTF-8 text as BepInEx's LogOutput.log, which the game is still writing (the reader
// turns anything else into ""): every plugin name read from it is a non-empty piece of the text
// holding no "]", no line break and no white space at its ends, none repeats (ASCII case
// ignored), and each counts as loaded when the same list is looked for again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "valheim/session/bepinex_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!is_valid_utf8(text)) return 0;
    auto loaded = valheim::loaded_plugins_from_log(text);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const std::string& name = loaded[i];
        if (name.empty() || text.find(name) == std::string_view::npos) std::abort();
        if (name.find_first_of("]\n") != std::string::npos || trim_white_space(name) != name) std::abort();
        for (std::size_t j = 0; j < i; ++j) {
            if (equals_ignoring_ascii_case(name, loaded[j])) std::abort();
        }
    }
    if (!valheim::find_missing_plugins(loaded, loaded).empty()) std::abort();
    (void)valheim::chainloader_complete(text);
    return 0;
}
