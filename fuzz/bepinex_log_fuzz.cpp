// Arbitrary bytes as BepInEx's LogOutput.log, which the game is still writing, made UTF-8 the
// way a reader that replaces bad bytes would: every plugin name read from it is a non-empty piece
// of the text holding no "]", no line break and no white space at its ends, none repeats (ASCII
// case ignored), and each counts as loaded when the same list is looked for again. A name read
// back from "Loading [<name> <version>]" is the name itself, and a pack folder spelled as the
// name's key (letters and digits only, lower case) finds it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "valheim/packs/plugin_names.h"
#include "valheim/session/bepinex_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    const std::string text = utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    auto loaded = valheim::loaded_plugins_from_log(text);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const std::string& name = loaded[i];
        if (name.empty() || text.find(name) == std::string::npos) std::abort();
        if (name.find_first_of("]\n") != std::string::npos || trim_white_space(name) != name) std::abort();
        for (std::size_t j = 0; j < i; ++j) {
            if (equals_ignoring_ascii_case(name, loaded[j])) std::abort();
        }
        if (valheim::loaded_plugins_from_log("Loading [" + name + " 1.2.3]") != std::vector<std::string>{name}) {
            std::abort();
        }
        const auto key = valheim::plugin_name_key(name);
        if (!key.empty() && !valheim::find_missing_plugins({key}, loaded).empty()) std::abort();
    }
    if (!valheim::find_missing_plugins(loaded, loaded).empty()) std::abort();
    (void)valheim::chainloader_complete(text);
    return 0;
}
