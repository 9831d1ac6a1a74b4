// Arbitrary bytes as Steam's localconfig.vdf and as launch options: the reading never fails, a
// value found comes from the text, "set" means the override really stands in the options found,
// and an unfinished text is never taken for one whose options are missing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "valheim/session/winhttp_override.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto found = launch_options_in_local_config(text, "892970", kWinhttpOverride);
    if (found.launch_options && found.launch_options->size() > text.size()) std::abort();
    bool set = found.state == LaunchOptionsState::kSet;
    if (set != (found.launch_options && has_winhttp_override(*found.launch_options))) std::abort();
    if (found.state == LaunchOptionsState::kNotFound) std::abort();
    if (found.required_line != kWinhttpOverrideLine) std::abort();

    (void)has_winhttp_override(text);
    return 0;
}
