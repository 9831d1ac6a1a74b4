// Arbitrary bytes as a message of the page's bridge ("<command>\n<arguments as JSON>"), taken as
// the shell takes it: split, the permission check, the arguments parsed, then decoded against a
// command row of the application's table without running its body. A name that is no command
// picks a row by its bytes, so every message reaches some row's argument decoding. Decoding binds
// the call or refuses it with the page's "invalid args" text, whose reply to the page is JSON.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_command_table.h"
#include "app/page_permissions.h"
#include "app/app_storage.h"
#include "ipc/app_handle.h"
#include "ipc/async_runtime.h"
#include "json/parse.h"
#include "platform/env.h"
#include "platform/path_resolver.h"
#include "platform/window_host.h"
#include "webview/bridge_protocol.h"

namespace {

using namespace tallowbox;

// What a bound call would run against; nothing here is touched, since no body runs.
struct Context {
    platform::XdgPathResolver paths{platform::env(), "com.tallowbox.fuzz"};
    ipc::AsyncRuntime runtime{ipc::RuntimeLimits{1, 1}};
    platform::NoWindows windows;
    ipc::AppHandle app{paths, runtime, windows};
    std::unique_ptr<AppStorage> storage = make_app_storage(std::filesystem::temp_directory_path() / "tallowbox-fuzz");
    ipc::StorageParts parts = storage_parts(*storage);
};

const ipc::CommandRow& row_for(std::string_view name) {
    const ipc::CommandTable& table = app_command_table();
    if (const ipc::CommandRow* row = table.find(name)) return *row;
    return table.rows()[std::hash<std::string_view>{}(name) % table.rows().size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Context context;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto request = webview::split_bridge_request(text);
    if (!request) return 0;

    for (auto origin : {ipc::PageOrigin::kApp, ipc::PageOrigin::kDevServer, ipc::PageOrigin::kForeign}) {
        (void)page_permissions().allows(request->command, ipc::Caller{"main", origin});
    }
    if (!webview::parse_shell_args(request->args_json).is_object()) std::abort();

    const ipc::Payload payload = webview::parse_payload(request->args_json);
    const ipc::CommandRow& row = row_for(request->command);
    auto bound = row.bind(row, ipc::CommandContext{context.app, context.parts}, payload);
    if (bound) return 0;
    const std::string& refusal = bound.error().text;
    if (!refusal.starts_with("invalid args `")) std::abort();
    if (!json::parse(webview::encode_bridge_reply({ipc::Answer::Kind::kRefusal, refusal}))) std::abort();
    return 0;
}
