// Arbitrary bytes as /proc/<pid>/stat and /proc/stat: a process picks its own name, which stands
// inside the first, so the reader must never crash and must take the fields after the last ")".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/proc_stat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox::platform;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto stat = parse_proc_pid_stat(text);
    if (stat) {
        // The same fields behind a longer name full of ")" read the same.
        std::size_t close = text.rfind(')');
        std::string renamed = "1 (x) ) (" + std::string(text.substr(0, close)) + std::string(text.substr(close));
        if (parse_proc_pid_stat(renamed) != stat) std::abort();
    }
    (void)parse_proc_cpu_total(text);
    return 0;
}
