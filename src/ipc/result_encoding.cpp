/*
 * Turns text and byte vectors into JSON for a success answer.
 */
#include "ipc/result_encoding.h"

#include <nlohmann/json.hpp>

namespace tallowbox::ipc {

std::string json_string(const std::string& text) {
    // The replace handler is needed because the library's default throws on invalid UTF-8.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ResultEncoder<std::vector<std::uint8_t>>::encode(const std::vector<std::uint8_t>& bytes) {
    std::string out = "[";
    for (auto byte : bytes) {
        // Size 1 is the bare bracket, so {7, 255} gives [7,255].
        if (out.size() > 1) out += ',';
        out += std::to_string(byte);
    }
    out += ']';
    return out;
}

}  // namespace tallowbox::ipc
