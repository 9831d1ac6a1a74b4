#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app_identity.h"
#include "kenshi/kenshi_steam_app.h"
#include "kenshi/re_kenshi/runtime_catalog.h"
#include "support/kenshi_fixture.h"
#include "support/linux_steam.h"
#include "support/raw_http.h"
#include "support/re_kenshi_cache.h"
#include "support/runtime_server.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

extern char** environ;

namespace tallowbox {
namespace {

struct Run {
    int exit_code = -1;
    std::vector<std::string> lines;  // sorted: answers may come in any order
};

// Runs the test host with `input` on standard input, a home folder of its own and `env` added to
// its environment.
Run run_testhost(const testing::TempDir& root, const std::string& input, std::vector<std::string> args = {},
                 const std::map<std::string, std::string>& env = {}) {
    testing::write_file(root / "input", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (root / "input").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (root / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (root / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = std::string(TALLOWBOX_BUILD_DIR) + "/tallowbox-testhost";
    std::vector<std::string> env_text = {"HOME=" + (root / "home").string(), "PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    std::vector<char*> argv = {program.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    Run run;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(testing::read_file_text(root / "output"));
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    std::sort(run.lines.begin(), run.lines.end());
    return run;
}

TEST(Testhost, AnswersEachLineWithTheSameFoldersAndPermissionsAsTheApplication) {
    testing::TempDir root;
    auto run = run_testhost(
        root, R"({"id":1,"window":"main","origin":"app","cmd":"app_info","args":{}})"
              "\n{\"a\":1\n"
              R"({"id":2,"cmd":"store_published_re_kenshi_catalog"})"
              "\n"
              R"({"id":3,"cmd":"app_info","origin":"https://example.com"})"
              "\n"
              R"({"id":4,"window":"valheim-session","cmd":"run_kenshi_test_lab_scenario","args":{"scenarioId":"x"}})"
              "\n");
    EXPECT_EQ(run.exit_code, 0);
    auto data = root / "home/.local/share/com.tallowbox.desktop";
    auto logs = root / "home/.local/state/com.tallowbox.desktop/logs";
    EXPECT_EQ(
        run.lines,
        (std::vector<std::string>{
            R"({"id":1,"ok":{"version":")" + std::string(kAppVersion) + R"(","dataDir":")" + data.string() +
                R"(","logDir":")" + logs.string() + R"("}})",
            R"({"id":2,"refused":"Command store_published_re_kenshi_catalog not allowed by ACL"})",
            R"({"id":3,"refused":"Command app_info not allowed by ACL"})",
            R"({"id":4,"error":{"code":"TEST_LAB_DISABLED","message":"The Test Lab is available only in development builds."}})",
            R"({"id":null,"refused":"invalid request line: EOF while parsing an object at line 1 column 6"})",
        }));
    auto log = testing::read_file_text(logs / "tallowbox.log");
    EXPECT_NE(log.find("tallowbox desktop milestone 2 started"), std::string::npos);
    EXPECT_NE(log.find("Local operation failed: TEST_LAB_DISABLED"), std::string::npos);
}

// A test host whose standard input stays open until the test closes it.
class LiveTesthost {
public:
    // `env` is added to the home folder and the path, or takes their place.
    explicit LiveTesthost(const testing::TempDir& root, const std::map<std::string, std::string>& env = {}) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (root / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = std::string(TALLOWBOX_BUILD_DIR) + "/tallowbox-testhost";
        std::map<std::string, std::string> all = {{"HOME", (root / "home").string()}, {"PATH", "/usr/bin:/bin"}};
        for (const auto& [name, value] : env) all[name] = value;
        std::vector<std::string> env_text;
        for (const auto& [name, value] : all) env_text.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& entry : env_text) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = ::fdopen(output[0], "r");
    }
    ~LiveTesthost() {
        close_input();
        if (pid_ > 0) (void)wait();
        if (output_) std::fclose(output_);
    }
    bool started() const { return pid_ > 0 && output_; }
    // What the running process has mapped (/proc/<pid>/maps).
    std::string mapped() const { return testing::read_file_text("/proc/" + std::to_string(pid_) + "/maps"); }
    void send(const std::string& line) { (void)!::write(input_, line.data(), line.size()); }
    std::string read_line() {
        std::string line;
        for (int c; (c = std::fgetc(output_)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
        return line;
    }
    void close_input() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void kill_now() const { ::kill(pid_, SIGKILL); }
    // Once the process has ended: what is left of its answers, read to their end; none while
    // another process (one it started) still holds them open.
    std::optional<std::string> rest_once_ended() {
        const int fd = ::fileno(output_);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::string rest;
        for (int c; (c = std::fgetc(output_)) != EOF;) rest.push_back(static_cast<char>(c));
        if (std::ferror(output_)) return std::nullopt;
        return rest;
    }
    // The exit code, or -1 when it did not exit normally.
    int wait() {
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
};

constexpr std::string_view kAppInfoLine = R"({"id":1,"cmd":"app_info"})"
                                          "\n";

// A test host that has answered has set up: it holds its data folder.
void expect_set_up(LiveTesthost& host) {
    ASSERT_TRUE(host.started());
    host.send(std::string(kAppInfoLine));
    EXPECT_NE(host.read_line().find(R"("ok":)"), std::string::npos);
}

// One writer per data folder: a second copy on the same folder would take what the first has
// under way for a kill's leftovers. It says so on one line and ends, changing nothing, while a copy
// on another data folder runs beside the first. Once the first is killed, the kernel has let go of
// its lock and the next start goes ahead.
TEST(Testhost, ASecondCopyOnTheSameDataFolderRefusesUntilTheFirstEndsEvenByAKill) {
    namespace fs = std::filesystem;
    testing::TempDir root;
    LiveTesthost first(root);
    expect_set_up(first);
    const auto data = root / "home/.local/share/com.tallowbox.desktop";
    const auto saving = data / ".tallowbox-tmp-Ab12Z9";
    testing::write_file(saving, "being written");
    fs::last_write_time(saving, fs::file_time_type::clock::now() - std::chrono::hours(1));

    testing::TempDir second_root;
    const std::map<std::string, std::string> same_data = {{"XDG_DATA_HOME", (root / "home/.local/share").string()}};
    auto second = run_testhost(second_root, std::string(kAppInfoLine), {}, same_data);
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_TRUE(second.lines.empty());
    EXPECT_EQ(testing::read_file_text(second_root / "errors"),
              "Failed to setup app: another copy of Tallowbox is already using the data folder " + data.string() +
                  "; close it, then start again\n");
    EXPECT_EQ(testing::read_file_text(saving), "being written");
    EXPECT_FALSE(fs::exists(second_root / "home/.local/state"));

    testing::TempDir beside;
    auto other = run_testhost(beside, std::string(kAppInfoLine));
    EXPECT_EQ(other.exit_code, 0) << testing::read_file_text(beside / "errors");
    EXPECT_EQ(other.lines.size(), 1u);

    first.kill_now();
    EXPECT_EQ(first.wait(), -1);
    auto next = run_testhost(second_root, std::string(kAppInfoLine), {}, same_data);
    EXPECT_EQ(next.exit_code, 0) << testing::read_file_text(second_root / "errors");
    EXPECT_EQ(next.lines.size(), 1u);
    EXPECT_FALSE(fs::exists(saving));
}

// A stand-in that prints a line on each stream, then stays running as Steam and the game do
// (bounded, should the test not end it). It notes its id beside itself first; `then` runs next.
std::string printing_and_staying(const std::string& line, const std::string& then = {}) {
    return "echo $$ > \"$0.pid\"\n" + then + "echo '" + line + "'\necho '" + line + "' >&2\n" +
           "i=0; while [ $i -lt 600 ]; do sleep 0.2; i=$((i + 1)); done\n";
}

// Programs the test host starts (Steam and, through it, the game) print and keep running; none of
// that reaches the answers: each line is an answer, and they end with the test host.
TEST(Testhost, AProgramItStartsNeitherWritesAmongTheAnswersNorHoldsThemOpen) {
    namespace fs = std::filesystem;
    testing::TempDir root;
    const auto steam = testing::make_linux_steam(root / "home");
    const auto game = testing::install_steam_app(steam.second_library, kKenshiSteamAppId, "Kenshi");
    testing::make_valid_kenshi(game);
    testing::write_script(game / "kenshi_x64.exe", printing_and_staying("the game started"));
    testing::write_script(steam.steam_command,
                          printing_and_staying("Steam started", "\"" + (game / "kenshi_x64.exe").string() + "\" &\n"));

    LiveTesthost host(root, {{"PATH", steam.bin.string() + ":/usr/bin:/bin"}});
    ASSERT_TRUE(host.started());
    host.send(R"({"id":1,"cmd":"launch_kenshi","args":{"installationPath":")" + game.string() +
              R"(","profileId":"p1","profileName":"Main","enableReKenshi":true}})"
              "\n");
    const auto launched = nlohmann::json::parse(host.read_line(), nullptr, false);
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
    const auto rest = host.rest_once_ended();
    // Steam noted its id before it started the game, which was found running.
    for (const auto& program : {steam.steam_command, game / "kenshi_x64.exe"}) {
        const auto noted = fs::path(program.string() + ".pid");
        const auto pid = fs::exists(noted) ? std::atoi(testing::read_file_text(noted).c_str()) : 0;
        if (pid > 0) ::kill(pid, SIGTERM);
    }
    ASSERT_TRUE(launched.is_object() && launched.contains("ok")) << launched;
    EXPECT_EQ(launched["ok"]["method"], "steam");
    EXPECT_EQ(rest, std::optional<std::string>(""));
}

// The folder a page asks to open is shown by the desktop's file manager, here a stand-in that
// prints and keeps running: none of that reaches the answers either. It notes its id in a named
// pipe, which the test reads once the test host has ended.
TEST(Testhost, AFileManagerItOpensNeitherWritesAmongTheAnswersNorHoldsThemOpen) {
    namespace fs = std::filesystem;
    testing::TempDir root;
    const auto home = root / "home";
    const auto manager = home / "bin/file-manager";
    testing::write_script(manager, printing_and_staying("the file manager opened a folder"));
    ASSERT_EQ(::mkfifo((manager.string() + ".pid").c_str(), 0600), 0);
    testing::write_file(
        home / ".local/share/applications/tallowbox-test-files.desktop",
        "[Desktop Entry]\nType=Application\nName=Files\nMimeType=inode/directory;\nExec=" + manager.string() + " %U\n");
    testing::write_file(home / ".config/mimeapps.list",
                        "[Default Applications]\ninode/directory=tallowbox-test-files.desktop\n");

    LiveTesthost host(root);
    ASSERT_TRUE(host.started());
    host.send(R"({"id":1,"cmd":"open_app_folder","args":{"folder":"data"}})"
              "\n");
    const auto answer = host.read_line();
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
    const auto rest = host.rest_once_ended();
    std::ifstream noted(manager.string() + ".pid");
    int pid = 0;
    noted >> pid;
    if (pid > 0) ::kill(pid, SIGTERM);
    EXPECT_EQ(answer, R"({"id":1,"ok":null})");
    EXPECT_EQ(rest, std::optional<std::string>(""));
    EXPECT_GT(pid, 0);
}

TEST(Testhost, QuitsCleanlyWhileASignInAttemptIsServingCallbacks) {
    // Under the sanitizers, a listener thread left running past main reports the clock and the
    // answer texts destroyed under it; each round quits while callbacks keep arriving.
    for (int round = 0; round < 10; ++round) {
        testing::TempDir root;
        LiveTesthost host(root);
        ASSERT_TRUE(host.started());
        host.send(R"({"id":1,"cmd":"start_desktop_auth_login"})"
                  "\n");
        auto started = nlohmann::json::parse(host.read_line(), nullptr, false);
        ASSERT_TRUE(started.is_object() && started.contains("ok")) << started;
        const auto port = started["ok"]["listenPort"].get<std::uint16_t>();
        const auto state = started["ok"]["state"].get<std::string>();
        auto callback = [&](std::string_view with_state) {
            std::string request = "GET /callback?state=" + std::string(with_state) + "&access_token=t HTTP/1.1\r\n\r\n";
            return testing::exchange_raw(port, testing::RawRequest{.parts = {request}});
        };

        // Until the process has ended: once its listener is gone, another program may hold the port.
        std::atomic<bool> ended{false};
        std::thread callbacks([&] {
            while (!ended.load()) (void)callback("other");
        });
        host.close_input();
        (void)callback(state);
        const int status = host.wait();
        ended = true;
        callbacks.join();
        EXPECT_EQ(status, 0) << testing::read_file_text(root / "errors");
        const std::string errors = testing::read_file_text(root / "errors");
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
    }
}

// The files of the running process's mappings whose names start with `prefix`, each once.
std::set<std::string> mapped_files(const std::string& maps, std::string_view prefix) {
    std::set<std::string> files;
    std::istringstream lines(maps);
    for (std::string line; std::getline(lines, line);) {
        const auto path = line.find('/');
        if (path == std::string::npos) continue;
        std::string file = line.substr(path);
        if (std::filesystem::path(file).filename().string().starts_with(prefix)) files.insert(std::move(file));
    }
    return files;
}

// The shared libraries an ELF program names as needed (its DT_NEEDED entries).
std::vector<std::string> needed_libraries(const std::filesystem::path& program) {
    const std::string image = testing::read_file_text(program);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    std::vector<std::string> needed;
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNAMIC) continue;
        const char* names = image.data() + sections[sections[i].sh_link].sh_offset;
        const auto* entry = reinterpret_cast<const Elf64_Dyn*>(image.data() + sections[i].sh_offset);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_NEEDED) needed.emplace_back(names + entry->d_un.d_val);
        }
    }
    return needed;
}

// The test host takes the C++ runtime and libcrypto from the shared libraries, as the application
// does, so the libraries it loads later share them: after a download over TLS and the archive it
// brought, each is mapped from one file. libcurl is loaded by the first command that needs it,
// GIO by none of these.
TEST(Testhost, SharesOneCopyOfEachRuntimeWithTheLibrariesItLoads) {
    const auto needed = needed_libraries(std::string(TALLOWBOX_BUILD_DIR) + "/tallowbox-testhost");
    for (std::string_view runtime : {"libstdc++.so", "libcrypto.so"}) {
        EXPECT_TRUE(std::any_of(needed.begin(), needed.end(), [&](const auto& name) {
            return name.starts_with(runtime);
        })) << runtime;
    }

    testing::RuntimeServer server;
    const std::string download = "/BFrizzleFoShizzle/RE_Kenshi/releases/download/v0.3.5/RE_Kenshi_v0.3.5.zip";
    testing::write_zip(server.dir / "built.zip", {{.name = "RE_Kenshi_Installer.exe", .content = "installer"}});
    const std::string archive = testing::read_file_text(server.dir / "built.zip");
    server.serve(download, archive);
    server.start();
    testing::TempDir root;
    const auto cache = root / "home/.local/share/com.tallowbox.desktop/runtime-cache/re-kenshi";
    std::filesystem::create_directories(cache);
    const kenshi::RuntimeCatalog catalog{.schemaVersion = 1,
                                         .source = "s",
                                         .refreshedAt = "r",
                                         .releases = {testing::make_release("0.3.5", server.url(download), archive)}};
    ASSERT_TRUE(kenshi::write_runtime_catalog(cache / "catalog-v1.json", catalog).ok());

    LiveTesthost host(root, server.env.values);
    ASSERT_TRUE(host.started());
    host.send(R"({"id":1,"cmd":"load_state"})"
              "\n");
    EXPECT_EQ(host.read_line(), R"({"id":1,"ok":null})");
    const auto at_start = host.mapped();
    EXPECT_TRUE(mapped_files(at_start, "libcurl").empty());
    EXPECT_TRUE(mapped_files(at_start, "libgio").empty());

    host.send(R"({"id":2,"cmd":"cache_re_kenshi_release","args":{"version":"0.3.5"}})"
              "\n");
    const auto cached = nlohmann::json::parse(host.read_line(), nullptr, false);
    ASSERT_TRUE(cached.is_object() && cached.contains("ok")) << cached;
    EXPECT_EQ(server.hits(download), 1);
    const auto after = host.mapped();
    EXPECT_EQ(mapped_files(after, "libcurl").size(), 1u);
    EXPECT_EQ(mapped_files(after, "libzip").size(), 1u);
    EXPECT_EQ(mapped_files(after, "libstdc++").size(), 1u);
    EXPECT_EQ(mapped_files(after, "libcrypto").size(), 1u);
    EXPECT_TRUE(mapped_files(after, "libgio").empty());
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

TEST(Testhost, ADownloadLibraryThatCannotBeLoadedIsNamedInTheAnswer) {
    testing::TempDir root;
    // Found first on the library path, and no library the loader can map.
    testing::write_file(root / "libs" / TALLOWBOX_CURL_LIBRARY, "");
    auto run = run_testhost(root,
                            R"({"id":1,"window":"main","origin":"app","cmd":"refresh_re_kenshi_releases"})"
                            "\n",
                            {}, {{"LD_LIBRARY_PATH", (root / "libs").string()}});
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.lines.size(), 1U);
    EXPECT_EQ(run.lines[0],
              R"({"id":1,"error":{"code":"RUNTIME_NETWORK","message":"Cannot initialize secure runtime )"
              R"(downloads. The system's download library is missing (cannot load )" TALLOWBOX_CURL_LIBRARY ": " +
                  (root / "libs" / TALLOWBOX_CURL_LIBRARY).string() + R"(: file too short)."}})");
}

TEST(Testhost, PipelinedRequestsAreEachAnsweredOnceOnALineOfTheirOwn) {
    testing::TempDir root;
    constexpr int kRequests = 400;
    std::string input;
    for (int id = 0; id < kRequests; ++id)
        input += R"({"id":)" + std::to_string(id) +
                 R"(,"cmd":"app_info"})"
                 "\n";
    auto run = run_testhost(root, input, {"--stdio"});
    EXPECT_EQ(run.exit_code, 0);
    std::vector<int> answered(kRequests, 0);
    for (const auto& line : run.lines) {
        auto answer = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(answer.is_object() && answer.contains("ok") && answer["id"].is_number_integer()) << line;
        int id = answer["id"].get<int>();
        ASSERT_TRUE(id >= 0 && id < kRequests) << line;
        ++answered[id];
    }
    EXPECT_EQ(run.lines.size(), std::size_t{kRequests});
    for (int id = 0; id < kRequests; ++id) EXPECT_EQ(answered[id], 1) << id;
}

TEST(Testhost, EndsAtOnceOnEmptyInputAndRefusesUnknownOptions) {
    testing::TempDir root;
    EXPECT_EQ(run_testhost(root, "", {"--stdio"}).exit_code, 0);
    EXPECT_EQ(run_testhost(root, "", {"--http"}).exit_code, 2);
}

TEST(Testhost, ListsWhatPagesMayCallWithTheirArgumentKeys) {
    testing::TempDir root;
    auto run = run_testhost(root, "", {"--commands"});
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    auto listed = nlohmann::json::parse(run.lines[0]);
    EXPECT_EQ(listed["commands"]["load_valheim_config"], nlohmann::json::parse(R"(["profileId","fileName"])"));
    EXPECT_EQ(listed["commands"]["app_info"], nlohmann::json::array());
    EXPECT_FALSE(listed["commands"].contains("store_published_re_kenshi_catalog"));
    const auto& plugins = listed["plugins"];
    EXPECT_NE(std::find(plugins.begin(), plugins.end(), "plugin:dialog|open"), plugins.end());
}

}  // namespace
}  // namespace tallowbox
