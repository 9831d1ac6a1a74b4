// Arbitrary bytes as a plugin's configuration file, decoded the way a load decodes it. The parser
// must accept any text; carriage-return line feeds must parse like line feeds; a text compared
// with itself as its pack baseline is clean, and each setting's pack value is the value of the
// first setting of its section and key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text/utf8.h"
#include "valheim/config/bepinex_cfg.h"

namespace fuzzing {

using namespace tallowbox;
using namespace tallowbox::valheim;

std::string with_carriage_returns(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void check_pack_comparison(std::vector<ConfigSetting> entries, const std::string& text) {
    auto comparison = compare_with_pack_baseline(entries, text, text);
    if (!comparison.has_pack_baseline || comparison.is_dirty_from_pack) std::abort();
    for (const auto& entry : entries) {
        const ConfigSetting* first = nullptr;
        for (const auto& other : entries) {
            if (other.section == entry.section && other.key == entry.key) {
                first = &other;
                break;
            }
        }
        if (!entry.pack_value || *entry.pack_value != first->value) std::abort();
    }
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    const std::string text = utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    auto entries = valheim::parse_bepinex_cfg(text);
    if (valheim::parse_bepinex_cfg(fuzzing::with_carriage_returns(text)) != entries) std::abort();
    fuzzing::check_pack_comparison(entries, text);
    return 0;
}
