// Arbitrary UTF-8 as Kenshi's Plugins_x64.cfg and as a load-order file: the RE_Kenshi switch
// leaves exactly the wanted runtime line (or none) and ends with a line break, and a load order
// written from its own lines reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/lines.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "kenshi/profiles/mods_cfg_text.h"
#include "kenshi/play/plugin_list.h"

namespace {

using namespace tallowbox;

std::size_t runtime_lines(std::string_view text, bool& all_canonical) {
    std::size_t count = 0;
    for (std::string_view line : split_text_lines(text)) {
        if (to_lower_ascii(trim_white_space(line)) != "plugin=re_kenshi") continue;
        ++count;
        all_canonical = all_canonical && line == "Plugin=RE_Kenshi";
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!is_valid_utf8(text)) return 0;
    for (bool enable : {true, false}) {
        std::string switched = kenshi::with_re_kenshi_line(text, enable);
        bool canonical = true;
        if (runtime_lines(switched, canonical) != (enable ? 1u : 0u) || !canonical) std::abort();
        if (!switched.empty() && !switched.ends_with('\n')) std::abort();
    }
    std::vector<std::string> lines;
    for (std::string_view line : kenshi::mods_cfg_trimmed_lines(text)) lines.emplace_back(line);
    std::string written = kenshi::mods_cfg_written_form(lines);
    std::vector<std::string> again;
    for (std::string_view line : kenshi::mods_cfg_trimmed_lines(written)) again.emplace_back(line);
    if (again != lines) std::abort();
    return 0;
}
