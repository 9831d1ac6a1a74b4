/*
 * Follows a runtime version from its name to its started installer. The version names a folder of
 * the cache, its manifest-v1.json is read into a record, the record's paths and digests are
 * verified against the files, and only then does a launcher get the installer. Reading judges the
 * manifest's form alone; whether the files match is left to verification. The launch tests swap in
 * a launcher that only records what it is given, and the last test starts a real shell.
 */
#include "kenshi/re_kenshi/cached_runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "platform/process_launcher.h"
#include "platform/services.h"
#include "kenshi/re_kenshi/installer_launch.h"
#include "support/linux_steam.h"
#include "support/re_kenshi_cache.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(RuntimeVersion, RuleAcceptsShortAsciiVersionsOnly) {
    // From 1 to 32 ASCII letters, digits, dots and hyphens pass, unless there are only dots. The
    // version becomes a folder name under the cache, where . and .. would lead to the cache itself
    // or its parent.
    const std::pair<std::string, bool> cases[] = {
        {"0.3.5", true},
        {"V1.0-beta", true},
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {"", false},
        {"0.3 5", false},
        {"0.3/5", false},
        {"0.3\\5", false},
        {"0_3", false},
        {"0+3", false},
        {"0.3.5é", false},
        {".", false},
        {"..", false},
        {"...", false},
        {".5", true},
    };
    for (const auto& [version, valid] : cases) EXPECT_EQ(is_valid_runtime_version(version), valid) << version;
}

class CachedRuntimeTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path cache = dir / "re-kenshi";
    fs::path manifest = cache / "0.3.5/manifest-v1.json";
};

TEST_F(CachedRuntimeTest, ManifestReadingFailuresByCause) {
    // A bad version is refused by its name alone: there is no cache folder yet, and still the
    // answer is not RUNTIME_NOT_CACHED.
    EXPECT_EQ(read_cached_runtime(cache, "0.3/5").error().code, "RUNTIME_VERSION");
    EXPECT_EQ(read_cached_runtime(cache, "..").error().code, "RUNTIME_VERSION");
    fs::create_directories(cache / "0.3.5");
    EXPECT_EQ(read_cached_runtime(cache, "0.3.5").error().code, "RUNTIME_NOT_CACHED");

    const std::string valid = R"({"version":"0.3.5","archiveSha256":"a","installerSha256":"b","packagePath":"p",)"
                              R"("installerPath":"i","cachedAt":"t"})";
    // In order: an empty file, a byte order mark before good JSON, a null where text is due, a key
    // given twice even with the same value, and text after the object.
    const std::string malformed[] = {
        "",
        "\xEF\xBB\xBF" + valid,
        R"({"version":"0.3.5","archiveSha256":"a","installerSha256":"b","packagePath":"p","installerPath":"i","cachedAt":null})",
        R"({"version":"0.3.5","version":"0.3.5","archiveSha256":"a","installerSha256":"b","packagePath":"p","installerPath":"i","cachedAt":"t"})",
        valid + " x",
    };
    for (const auto& text : malformed) {
        testing::write_file(manifest, text);
        auto read = read_cached_runtime(cache, "0.3.5");
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.error().code, "RUNTIME_CACHE_INVALID");
        EXPECT_EQ(read.error().message, "The cached runtime manifest is malformed.");
    }
    // The six values as a plain array, in the fields' order, are read too; the fifth is
    // installerPath.
    testing::write_file(manifest, R"(["0.3.5","a","b","p","i","t"])");
    EXPECT_EQ(read_cached_runtime(cache, "0.3.5")->installerPath, "i");
}

TEST_F(CachedRuntimeTest, VerificationJudgesPathsAndDigests) {
    auto record = testing::write_cached_version(cache, "0.3.5");
    EXPECT_TRUE(verify_cached_runtime(cache, record));
    EXPECT_TRUE(verify_cached_runtime(cache, *read_cached_runtime(cache, "0.3.5")));

    auto upper = record;
    // Digests are compared without regard to case. The cast to unsigned char is needed because
    // std::toupper is undefined for negative values other than EOF.
    for (auto* digest : {&upper.archiveSha256, &upper.installerSha256}) {
        for (auto& c : *digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(verify_cached_runtime(cache, upper));

    auto backslashes = record;
    // Separators may be either slash, but letter case in a path counts, as the next case shows.
    std::replace(backslashes.packagePath.begin(), backslashes.packagePath.end(), '/', '\\');
    EXPECT_TRUE(verify_cached_runtime(cache, backslashes));

    auto other_case = record;
    other_case.packagePath = (cache / "0.3.5/re_kenshi_v0.3.5.zip").string();
    EXPECT_FALSE(verify_cached_runtime(cache, other_case));

    auto short_digest = record;
    short_digest.archiveSha256.pop_back();
    EXPECT_FALSE(verify_cached_runtime(cache, short_digest));

    // The record stays the same and only the file changes, so verification must judge the bytes on
    // disk anew on each call.
    testing::write_file(record.installerPath, "installer bytez");
    EXPECT_FALSE(verify_cached_runtime(cache, record));
}

TEST_F(CachedRuntimeTest, AManifestIsJudgedByTheFilesOfItsOwnVersion) {
    testing::write_cached_version(cache, "0.3.6");
    // Puts the manifest of 0.3.6 in the folder of 0.3.5. The read returns the record as written,
    // version 0.3.6 included, and verification looks for the files of that version, which are
    // there.
    testing::write_file(manifest, testing::read_file_text(cache / "0.3.6/manifest-v1.json"));
    auto read = read_cached_runtime(cache, "0.3.5");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->version, "0.3.6");
    EXPECT_TRUE(verify_cached_runtime(cache, *read));
}

TEST_F(CachedRuntimeTest, ManifestIsPrettyAndEachWriteFailureHasItsText) {
    auto record = testing::write_cached_version(cache, "0.3.5");
    auto text = testing::read_file_text(manifest);
    EXPECT_TRUE(text.starts_with("{\n  \"version\": \"0.3.5\",\n  \"archiveSha256\": ")) << text;
    EXPECT_TRUE(text.ends_with("\"\n}")) << text;

    struct Case {
        FsStep step;
        std::string_view message;
    };
    const Case cases[] = {
        {FsStep::kCreateDir, "Cannot create the runtime cache folder."},
        {FsStep::kOpen, "Cannot create runtime metadata."},
        {FsStep::kWrite, "Cannot write runtime metadata."},
        {FsStep::kSync, "Cannot write runtime metadata."},
        {FsStep::kRename, "Cannot commit runtime metadata."},
    };
    auto changed = record;
    // Makes the new text differ from the old, so that the unchanged file checked below shows that
    // the failed write left it alone.
    changed.cachedAt = "later";
    for (const auto& c : cases) {
        ScopedFsFault fault(c.step, cache, std::errc::io_error);
        auto written = write_cached_runtime(manifest, changed);
        ASSERT_FALSE(written.ok()) << c.message;
        EXPECT_EQ(written.error().code, "RUNTIME_CACHE_WRITE");
        EXPECT_EQ(written.error().message, c.message);
        EXPECT_EQ(testing::read_file_text(manifest), text);
        // A temporary file left by a failed write would make a fourth entry.
        EXPECT_EQ(std::distance(fs::directory_iterator(cache / "0.3.5"), fs::directory_iterator()), 3);
    }
    EXPECT_EQ(write_cached_runtime("manifest-v1.json", record).error().message, "The runtime cache path is invalid.");
}

struct Start {
    fs::path program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool operator==(const Start&) const = default;
};

class RecordingLauncher final : public platform::ProcessLauncher {
public:
    // start_detached is const in the interface, so the list must be mutable to record a call.
    mutable std::vector<Start> started;
    bool refuse = false;
    Result<void, std::error_code> start_detached(const fs::path& program, const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& environment) const override {
        // Returns before recording, so started lists accepted starts only.
        if (refuse) return fail(std::make_error_code(std::errc::permission_denied));
        started.push_back({program, arguments, environment});
        return {};
    }
};

// Kenshi in the second library of a Linux Steam, as a valid game folder.
fs::path install_kenshi(const testing::LinuxSteam& steam) {
    auto kenshi = testing::install_steam_app(steam.second_library, "233860", "Kenshi");
    testing::write_file(kenshi / "kenshi_x64.exe", "exe");
    fs::create_directories(kenshi / "data");
    return kenshi;
}

TEST_F(CachedRuntimeTest, InstallerStartsOnlyFromAVerifiedCacheForAKenshiFolder) {
    testing::LinuxSteamMachine machine;
    RecordingLauncher launcher;
    // Declared after launcher so that it ends first, and the platform does not keep a pointer to a
    // launcher already gone.
    platform::ScopedPlatform scoped{{.launcher = &launcher}};
    const fs::path kenshi = install_kenshi(machine.steam);
    const auto proton = testing::install_proton(machine.steam.root, "Proton 8.0", "exit 0\n");
    const auto prefix = testing::write_proton_prefix(machine.steam.second_library, "233860", proton);
    fs::create_directories(dir / "NoData");
    testing::write_file(dir / "NoData/kenshi_x64.exe", "exe");

    // The empty folder is wrong too, so this answer shows that the cache is checked first.
    EXPECT_EQ(launch_re_kenshi_installer(cache, "0.3.5", "").error().code, "RUNTIME_NOT_CACHED");
    auto record = testing::write_cached_version(cache, "0.3.5");
    struct Case {
        std::string folder;
        std::string_view code;
    };
    const Case cases[] = {
        {"", "INSTALLATION_NOT_FOUND"},
        {(dir / "missing").string(), "INSTALLATION_NOT_FOUND"},
        {(dir / "NoData").string(), "INVALID_INSTALLATION"},
    };
    for (const auto& c : cases) EXPECT_EQ(launch_re_kenshi_installer(cache, "0.3.5", c.folder).error().code, c.code);
    EXPECT_TRUE(launcher.started.empty());

    // The installer is a Windows program: Proton runs it in Kenshi's prefix, as Steam runs Kenshi.
    ASSERT_TRUE(launch_re_kenshi_installer(cache, "0.3.5", kenshi.string()).ok());
    ASSERT_TRUE(launch_re_kenshi_installer(cache, "0.3.5", kenshi.string()).ok());
    // The program is Proton itself, with the installer as its argument. The prefix is the one
    // written for Kenshi's app id, and the Steam root is expected with its links resolved.
    const Start expected{proton,
                         {"run", record.installerPath},
                         {"STEAM_COMPAT_DATA_PATH=" + prefix.string(),
                          "STEAM_COMPAT_CLIENT_INSTALL_PATH=" + fs::canonical(machine.steam.root).string()}};
    EXPECT_EQ(launcher.started, (std::vector<Start>{expected, expected}));

    launcher.refuse = true;
    EXPECT_EQ(launch_re_kenshi_installer(cache, "0.3.5", kenshi.string()).error().code, "RUNTIME_INSTALLER_OPEN");

    // The launcher still refuses, yet the answer is about verification: the files are checked
    // again on this launch, before the launcher is asked. Changing the package alone is enough,
    // though only the installer would run.
    testing::write_file(record.packagePath, "changed");
    auto changed = launch_re_kenshi_installer(cache, "0.3.5", kenshi.string());
    EXPECT_EQ(changed.error().message, "The cached installer failed verification. Download the version again.");
}

TEST_F(CachedRuntimeTest, InstallerNeedsTheProtonThatRunsKenshi) {
    testing::LinuxSteamMachine machine;
    RecordingLauncher launcher;
    platform::ScopedPlatform scoped{{.launcher = &launcher}};
    testing::write_cached_version(cache, "0.3.5");
    const fs::path in_library = install_kenshi(machine.steam);
    const fs::path outside = dir / "Kenshi";
    testing::write_file(outside / "kenshi_x64.exe", "exe");
    fs::create_directories(outside / "data");
    auto message = [&](const fs::path& kenshi) {
        auto opened = launch_re_kenshi_installer(cache, "0.3.5", kenshi.string());
        EXPECT_EQ(opened.error().code, "RUNTIME_INSTALLER_OPEN");
        return opened.error().message;
    };

    EXPECT_NE(message(outside).find("not in a Steam library"), std::string::npos);
    // Must come before the prefix is written below, as its absence is the cause here.
    EXPECT_NE(message(in_library).find("Kenshi has not run under Proton yet"), std::string::npos);
    // The prefix names a build since removed.
    const auto proton = testing::install_proton(machine.steam.root, "Proton 7.0", "exit 0\n");
    testing::write_proton_prefix(machine.steam.second_library, "233860", proton);
    fs::remove_all(proton.parent_path());
    EXPECT_NE(message(in_library).find("no longer installed"), std::string::npos);
    EXPECT_TRUE(launcher.started.empty());
}

TEST(SpawnLauncher, StartsARealProgramWithArgumentsAndNoInheritedDescriptors) {
    TempDir dir;
    platform::SpawnLauncher launcher;
    // Without O_CLOEXEC on purpose, and far above the few descriptors `ls` opens for itself, so
    // the check does not depend on which descriptors the test binary was started with.
    int opened = ::open(dir.path().c_str(), O_RDONLY);
    ASSERT_GE(opened, 0);
    // F_DUPFD gives the lowest free number from 100 up, and the copy has close-on-exec off even if
    // the first had it on.
    int leaked = ::fcntl(opened, F_DUPFD, 100);
    ::close(opened);
    ASSERT_GE(leaked, 100);
    // The marker is written after the listing, so once it has text the list of descriptors is
    // complete.
    const std::string script = "ls /proc/self/fd > '" + (dir / "fds").string() + "'; echo started > '" +
                               (dir / "marker").string() + "'";
    // leaked is still open during the start; closed any earlier, it could not have been inherited
    // and the check would prove nothing.
    ASSERT_TRUE(launcher.start_detached("/bin/sh", {"-c", script}, {}).ok());
    ::close(leaked);
    // The start does not wait for the program, so the marker is polled up to 500 times, 10 ms
    // apart, about 5 seconds. It is tested for text, as the shell creates the file before echo
    // fills it.
    for (int i = 0; i < 500 && testing::read_file_text(dir / "marker").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(testing::read_file_text(dir / "marker"), "started\n");
    // The line breaks on both sides match a whole line, so 100 is not found in 1000.
    EXPECT_EQ(testing::read_file_text(dir / "fds").find("\n" + std::to_string(leaked) + "\n"), std::string::npos);
    EXPECT_FALSE(launcher.start_detached(dir / "missing-program", {}, {}).ok());
}

}  // namespace
}  // namespace tallowbox::kenshi
