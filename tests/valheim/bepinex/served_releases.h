#pragma once
// Releases of the provisioned BepInEx version on a stand-in release channel, each with many core
// files of its own and its own Preloader, so a package cut short or mixed from two shows in a
// profile's BepInEx/core.

#include <map>
#include <string>
#include <string_view>

#include "core/hashing.h"
#include "support/runtime_server.h"
#include "support/zip_builder.h"
#include "valheim/bepinex/bepinex_release.h"

namespace tallowbox::valheim {

struct ServedRelease {
    std::string name;
    std::string archive_path;  // where the server has the archive
    std::string archive;
    std::map<std::string, std::string> core;  // BepInEx/core as a profile receives it
};

// The release `name`, its archive written but not served.
inline ServedRelease make_release(const testing::RuntimeServer& server, const std::string& name) {
    constexpr int kCoreFiles = 5;
    ServedRelease made{.name = name, .archive_path = "/runtime/bepinex/" + name + ".zip", .archive = {}, .core = {}};
    made.core["BepInEx.Preloader.dll"] = "preloader of " + name;
    made.core["0Harmony.dll"] = "harmony of " + name;
    for (int i = 0; i < kCoreFiles; ++i) made.core[name + "-" + std::to_string(i) + ".dll"] = name + std::to_string(i);
    std::vector<testing::ZipEntryToWrite> entries;
    for (const auto& [file, content] : made.core) {
        entries.push_back({.name = "BepInEx/core/" + file, .content = content});
    }
    entries.push_back({.name = "BepInEx/patchers/" + name + ".dll", .content = "patcher of " + name});
    const auto file = server.dir / (name + ".zip");
    testing::write_zip(file, entries);
    made.archive = testing::read_file_text(file);
    return made;
}

// The channel's answer announcing `served`, its version spelt `version`.
inline std::string channel_answer(const testing::RuntimeServer& server, const ServedRelease& served,
                                  std::string_view version = kBepinexVersion) {
    return R"({"version":")" + std::string(version) + R"(","downloadUrl":")" + server.url(served.archive_path) +
           R"(","contentSha256":")" + sha256_hex(served.archive) + R"(","sizeBytes":)" +
           std::to_string(served.archive.size()) + "}";
}

// The channel below the address "/<name>".
inline std::string channel_path(const std::string& name) { return "/" + name + "/api/desktop/bepinex-runtime"; }

// Serves the release `name`: its archive, and a channel answering it below the address "/<name>".
inline ServedRelease serve_release(testing::RuntimeServer& server, const std::string& name) {
    ServedRelease served = make_release(server, name);
    server.serve(served.archive_path, served.archive);
    server.serve(channel_path(name), channel_answer(server, served));
    return served;
}

// From now on the channel answers below the address "/<name>": the release of that name, when one
// is served there.
inline void announce(testing::RuntimeServer& server, const std::string& name) {
    server.env.values["TALLOWBOX_API_BASE"] = server.url("/" + name);
}

inline void announce(testing::RuntimeServer& server, const ServedRelease& served) { announce(server, served.name); }

}  // namespace tallowbox::valheim
