#pragma once
// Releases of the provisioned BepInEx version on a stand-in release channel, each with many core
// files of its own and its own Preloader, so a package cut short or mixed from two shows in a
// profile's BepInEx/core.

#include <map>
#include <string>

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

// Serves the release `name`: its archive, and a channel answering it below the address "/<name>".
inline ServedRelease serve_release(testing::RuntimeServer& server, const std::string& name) {
    constexpr int kCoreFiles = 5;
    ServedRelease served{.name = name, .archive_path = "/runtime/bepinex/" + name + ".zip", .archive = {}, .core = {}};
    served.core["BepInEx.Preloader.dll"] = "preloader of " + name;
    served.core["0Harmony.dll"] = "harmony of " + name;
    for (int i = 0; i < kCoreFiles; ++i) {
        served.core[name + "-" + std::to_string(i) + ".dll"] = name + std::to_string(i);
    }
    std::vector<testing::ZipEntryToWrite> entries;
    for (const auto& [file, content] : served.core) {
        entries.push_back({.name = "BepInEx/core/" + file, .content = content});
    }
    entries.push_back({.name = "BepInEx/patchers/" + name + ".dll", .content = "patcher of " + name});
    const auto file = server.dir / (name + ".zip");
    testing::write_zip(file, entries);
    served.archive = testing::read_file_text(file);
    server.serve(served.archive_path, served.archive);
    server.serve("/" + name + "/api/desktop/bepinex-runtime",
                 R"({"version":"5.4.23.5","downloadUrl":")" + server.url(served.archive_path) +
                     R"(","contentSha256":")" + sha256_hex(served.archive) + R"(","sizeBytes":)" +
                     std::to_string(served.archive.size()) + "}");
    return served;
}

// From now on the channel answers `served`.
inline void announce(testing::RuntimeServer& server, const ServedRelease& served) {
    server.env.values["TALLOWBOX_API_BASE"] = server.url("/" + served.name);
}

}  // namespace tallowbox::valheim
