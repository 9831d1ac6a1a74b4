// The window-calls list was written by nlohmann's dump of its own parse of the arguments; the
// list keeps those bytes, so nlohmann stays here as the reference.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "json/json.h"
#include "testhost/call_args_json.h"

namespace tallowbox::testhost {
namespace {

// What the list used to write: the arguments the test host read, written compact, read again by
// nlohmann and dumped.
std::string earlier_text(const std::string& json_text) {
    return nlohmann::json::parse(json::write_compact(*json::parse(json_text)))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string our_text(const std::string& json_text) {
    std::string out;
    append_call_args(out, *json::parse(json_text));
    return out;
}

TEST(CallArgsJson, SameBytesAsTheEarlierList) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"options":{"title":"T","multiple":true,"directory":false}})",
         R"({"options":{"directory":false,"multiple":true,"title":"T"}})"},
        {R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
        {R"({"Z":null,"a":[],"_":{},"\u00e9":"\u0001\/"})", "{\"Z\":null,\"_\":{},\"a\":[],\"\xC3\xA9\":\"\\u0001/\"}"},
        {R"([18446744073709551615,-9223372036854775808,-0,0.0,-0.0,18446744073709551616])",
         R"([18446744073709551615,-9223372036854775808,-0.0,0.0,-0.0,1.8446744073709552e+19])"},
        {R"([1.5,100.0,1e15,1e16,123456789012345.6,0.0001,0.00001,1e-7,2.5e-300,1.7976931348623157e308])",
         R"([1.5,100.0,1e+15,1e+16,123456789012345.6,0.0001,1e-05,1e-07,2.5e-300,1.7976931348623157e+308])"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(our_text(text), expected) << text;
        EXPECT_EQ(earlier_text(text), expected) << text;
    }
}

}  // namespace
}  // namespace tallowbox::testhost
