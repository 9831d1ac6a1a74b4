// The test host's HTTP mode, driven as browser tests drive it: a real process on a free port.

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_identity.h"
#include "ipc/request_limit.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

extern char** environ;

namespace tallowbox {
namespace {

const std::string kProgram = std::string(TALLOWBOX_BUILD_DIR) + "/tallowbox-testhost";
// The test host serves the page's test build.
const std::string kDist = std::string(TALLOWBOX_BUILD_DIR) + "/frontend/dist-e2e";
constexpr int kStartSeconds = 60;

// Starts the program with no input, its output on `stdout_fd` (discarded when negative) and its
// errors in the file `errors` under `root`. The result is a process id that must be waited for
// with exit_code, or -1 when the start failed.
pid_t spawn_testhost(const testing::TempDir& root, std::vector<std::string> args, int stdout_fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdout_fd >= 0) {
        // The duplicate made in the child has no close-on-exec flag, so the output survives the
        // exec while the pipe's own O_CLOEXEC descriptors close.
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, (root / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child gets these two variables and nothing from the tester's environment, so a setting
    // such as XDG_DATA_HOME cannot lead it to the tester's real data.
    std::vector<std::string> env_text = {"HOME=" + (root / "home").string(), "PATH=/usr/bin:/bin"};
    // argv[0] is the program's own name by convention; `args` is a copy, so the caller's list
    // stays as it was.
    args.insert(args.begin(), kProgram);
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not be changed or moved before
    // the spawn. The list ends with a null pointer, as does the one for the environment.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number directly, with 0 for success.
    int spawned = posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Blocks until the process has ended and collects it, so it can be called once per process. A
// process killed by a signal gives -1, which no regular exit code (0 to 255) can be mistaken for.
int exit_code(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads up to the first line feed, waiting at most kStartSeconds for each piece.
std::string first_line(int fd) {
    // Reading byte by byte takes nothing beyond the line feed. The loop also ends after 200
    // characters, on a time-out and at the end of the stream, and what has come so far is
    // returned, so a caller has to check the text.
    std::string line;
    char c = 0;
    while (line.size() < 200) {
        pollfd watched{fd, POLLIN, 0};
        if (::poll(&watched, 1, kStartSeconds * 1000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

// `tallowbox-testhost --serve` with a home folder of its own, ended with SIGTERM.
class ServeProcess {
public:
    // Returns once the server has printed its address or failed to. `port_` stays 0 after a
    // failure, which is why the tests first assert a port above 0 and show the line that was read
    // instead.
    explicit ServeProcess(std::vector<std::string> extra = {}) {
        int pipe_fds[2];
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
        std::vector<std::string> args = {"--serve"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = spawn_testhost(root_, args, pipe_fds[1]);
        ::close(pipe_fds[1]);
        // Our copy of the writing end is closed by now, so a child that dies before printing
        // causes an end of file here instead of a wait of kStartSeconds.
        line_ = first_line(pipe_fds[0]);
        ::close(pipe_fds[0]);
        const std::string prefix = "listening on http://127.0.0.1:";
        if (line_.starts_with(prefix) && line_.ends_with("/")) {
            // stoi stops at the closing slash: "43127/" gives 43127.
            port_ = std::stoi(line_.substr(prefix.size()));
        }
    }
    // Skips a process that was already stopped, since its id may belong to another process by
    // then. The body runs before `root_` is destroyed, so the process has ended when its home
    // folder is removed.
    ~ServeProcess() {
        if (pid_ > 0 && !stopped_) stop();
    }

    // SIGTERM, then the exit code.
    int stop() {
        // Set before the signal, so that the destructor does not signal or wait a second time.
        stopped_ = true;
        ::kill(pid_, SIGTERM);
        return exit_code(pid_);
    }

    int port() const { return port_; }
    const std::string& line() const { return line_; }
    std::filesystem::path home() const { return root_ / "home"; }
    // Every call makes a new client, so no connection is carried over from one request to the
    // next. The long read time-out leaves room for slow answers on a busy machine.
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(std::chrono::seconds(120));
        return client;
    }
    httplib::Result post(const std::string& path, const std::string& body) const {
        return client().Post(path.c_str(), body, "application/json");
    }
    // A transport error or a status other than 200 becomes a text that is not JSON, so a
    // comparison with an expected answer fails with a readable message.
    std::string invoke(const std::string& body) const {
        auto answer = post("/invoke", body);
        return answer && answer->status == 200 ? answer->body : "HTTP failure";
    }
    std::string window_calls() const {
        auto answer = client().Get("/__test/window-calls");
        return answer ? answer->body : "HTTP failure";
    }

private:
    testing::TempDir root_;
    pid_t pid_ = -1;
    std::string line_;
    int port_ = 0;
    bool stopped_ = false;
};

// This must match the first bytes of the injected script exactly, line break and indentation
// included; a change there makes without_bridge return "".
constexpr std::string_view kBridgeStart = "<script>(() => {\n  if (window.__TALLOWBOX__) return;";

// The document without the injected bridge, or "" when it has none or it is not the first script.
std::string without_bridge(const std::string& body) {
    auto at = body.find(kBridgeStart);
    // Finding the first "<script" at another place means that a script of the page would run
    // before the bridge.
    if (at == std::string::npos || body.find("<script") != at) return "";
    // The first closing tag is taken as the bridge's own, which holds as long as the script's text
    // contains no "</script>" itself.
    auto end = body.find("</script>", at);
    if (end == std::string::npos) return "";
    return body.substr(0, at) + body.substr(end + std::string_view("</script>").size());
}

TEST(TestHostServe, ServesThePageWithTheTestBridgeBeforeItsScripts) {
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    struct Case {
        std::string path;
        std::string file;
        std::string window;
    };
    // The last case has a path with no file of its own and a query: the page's own routes are
    // answered with index.html. Both spellings of the session page carry that window's label.
    const std::vector<Case> cases = {
        {"/", "index.html", "main"},
        {"/session", "session.html", "valheim-session"},
        {"/session.html", "session.html", "valheim-session"},
        {"/games/valheim/profiles?x=1", "index.html", "main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = host.client().Get(c.path.c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html");
        // Equality with the file on disk shows that the bridge is the only change made to the
        // document.
        EXPECT_EQ(without_bridge(answer->body), testing::read_file_text(kDist + "/" + c.file));
        EXPECT_NE(answer->body.find("const label = \"" + c.window + "\";"), std::string::npos);
        // Without --page-settings the script holds the word undefined instead of an object.
        EXPECT_NE(answer->body.find("const pageSettings = undefined;"), std::string::npos);
        // The bridge must be in place before the page's module scripts run.
        EXPECT_LT(answer->body.find("<script>"), answer->body.find("<script type=\"module\""));
    }
    auto icon = host.client().Get("/brand/favicon.svg");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_EQ(icon->body, testing::read_file_text(kDist + "/brand/favicon.svg"));
    // An exit code of 0 shows that SIGTERM was handled as an orderly end; a process killed by the
    // signal would give -1.
    EXPECT_EQ(host.stop(), 0);
}

TEST(TestHostServe, PageSettingsReachTheBridgeScript) {
    // The note holds a closing script tag on purpose: copied as it is into the inline script, it
    // would end the script early.
    ServeProcess host({"0", "--page-settings", R"({"makerSite": "http://127.0.0.1:9/", "note": "</script>"})"});
    ASSERT_GT(host.port(), 0) << host.line();
    auto answer = host.client().Get("/");
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->body.find(R"(const pageSettings = {"makerSite":"http://127.0.0.1:9/","note":"\u003c/script>"};)"),
              std::string::npos);
    EXPECT_NE(answer->body.find("__TALLOWBOX_TEST__"), std::string::npos);
}

TEST(TestHostServe, RefusesMalformedOptionsWithUsage) {
    // The cases are a port that is no number, one just above the highest (65535), a missing value,
    // settings that are an array or broken JSON, two modes at once, and settings without --serve.
    const std::vector<std::vector<std::string>> cases = {
        {"--serve", "port"},
        {"--serve", "65536"},
        {"--serve", "--page-settings"},
        {"--serve", "0", "--page-settings", "[1]"},
        {"--serve", "--page-settings", "{"},
        {"--stdio", "--serve"},
        {"--page-settings", "{}"},
    };
    for (const auto& args : cases) {
        // A new folder per case keeps the errors of an earlier run from satisfying the check.
        testing::TempDir root;
        SCOPED_TRACE(args.back());
        // exit_code waits for the end of the process, so the error file is complete when it is
        // read below.
        EXPECT_EQ(exit_code(spawn_testhost(root, args, -1)), 2);
        EXPECT_NE(testing::read_file_text(root / "errors").find("usage: tallowbox-testhost"), std::string::npos);
    }
}

TEST(TestHostServe, AnswersCallsThroughThePermissionTableAndDispatcher) {
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    const std::string version(kAppVersion);
    struct Case {
        std::string body;
        std::string answer;
    };
    // The answers come in three forms: "ok" with a result, "refused" with a text when the call is
    // turned away, and "error" with a code from a command that ran. A command outside the table
    // and an unknown one get the same refusal, while plugin:path|join gets past the table and is
    // refused as unavailable. The last body is cut off in mid-JSON.
    const std::vector<Case> cases = {
        {R"({"window":"main","cmd":"plugin:app|version","args":{}})", R"({"ok":")" + version + R"("})"},
        {R"({"window":"main","cmd":"store_published_re_kenshi_catalog","args":{}})",
         R"({"refused":"Command store_published_re_kenshi_catalog not allowed by ACL"})"},
        {R"({"window":"main","cmd":"no_such_command"})", R"({"refused":"Command no_such_command not allowed by ACL"})"},
        {R"({"window":"settings","cmd":"app_info","args":{}})", R"({"refused":"Command app_info not allowed by ACL"})"},
        {R"({"window":"main","cmd":"plugin:window|maximize"})",
         R"({"refused":"Command plugin:window|maximize not allowed by ACL"})"},
        {R"({"window":"main","cmd":"plugin:path|join","args":{}})",
         R"({"refused":"Command plugin:path|join is not available in tallowbox desktop"})"},
        {R"({"window":"valheim-session","cmd":"run_kenshi_test_lab_scenario","args":{"scenarioId":"x"}})",
         R"({"error":{"code":"TEST_LAB_DISABLED","message":"The Test Lab is available only in development builds."}})"},
        {R"({"window":"main","cmd":"open_valheim_session_window","args":{}})",
         R"({"refused":"invalid args `profileName` for command `open_valheim_session_window`: command open_valheim_session_window missing required key profileName"})"},
        {R"({"window":"main","cmd":)", R"({"refused":"The request could not be read."})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(host.invoke(c.body), c.answer);
    }
    // Only the start is compared, because the data folder lies in a temporary home whose name
    // differs from run to run.
    EXPECT_TRUE(host.invoke(R"({"window":"main","cmd":"app_info","args":{}})")
                    .starts_with(R"({"ok":{"version":")" + version + R"(","dataDir":")"));
}

TEST(TestHostServe, AnswersGoOutWholeAndUncompressedWhateverTheClientAccepts) {
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    std::string text = "[General]\n";
    // The lines add up to 397,790 bytes with the heading, large enough that a server would gain
    // from compressing the answer or sending it in chunks.
    for (int i = 0; i < 20'000; ++i) text += "Setting" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    // The file is put where the command looks for the configuration of profile p1, in the server's
    // own home folder; the server is already running then.
    testing::write_file(host.home() / ".local/share" / kAppIdentifier / "profiles/valheim/p1/BepInEx/config/big.cfg",
                        text);
    const std::string body =
        R"({"window":"main","cmd":"load_valheim_config","args":{"profileId":"p1","fileName":"big.cfg"}})";
    auto answer = host.client().Post("/invoke", {{"Accept-Encoding", "br, gzip, deflate"}}, body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->has_header("Content-Encoding"));
    // A length equal to the received body shows that the answer was sent with its size announced
    // instead of in chunks.
    EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(answer->body.size()));
    // With exceptions turned off a broken answer gives a discarded value, so the test fails at the
    // assertion and not by a thrown error.
    const auto parsed = nlohmann::json::parse(answer->body, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded());
    EXPECT_EQ(parsed["ok"]["text"], text);
    EXPECT_EQ(parsed["ok"]["entries"].size(), 20'000u);
    // The page and a static file take other routes than /invoke, so they are checked as well.
    for (const char* path : {"/", "/brand/favicon.svg"}) {
        SCOPED_TRACE(path);
        auto file = host.client().Get(path, {{"Accept-Encoding", "br, gzip, deflate"}});
        ASSERT_TRUE(file);
        EXPECT_EQ(file->status, 200);
        EXPECT_FALSE(file->has_header("Content-Encoding"));
        EXPECT_EQ(file->get_header_value("Content-Length"), std::to_string(file->body.size()));
    }
}

TEST(TestHostServe, RecordsWindowCallsAndAnswersThePickerFromItsQueue) {
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    auto call = [&](const std::string& window, const std::string& cmd, const std::string& args = "{}") {
        return host.invoke(R"({"window":")" + window + R"(","cmd":")" + cmd + R"(","args":)" + args + "}");
    };
    // The three calls belong together: the toggle must change what the second question gets as its
    // answer, so the window's state is kept between requests.
    EXPECT_EQ(call("main", "plugin:window|is_maximized"), R"({"ok":false})");
    EXPECT_EQ(call("main", "plugin:window|toggle_maximize"), R"({"ok":null})");
    EXPECT_EQ(call("main", "plugin:window|is_maximized"), R"({"ok":true})");
    EXPECT_EQ(call("main", "plugin:window|set_title", R"({"value":"Library"})"), R"({"ok":null})");
    EXPECT_EQ(call("main", "open_valheim_session_window", R"({"profileName":"Ash"})"), R"({"ok":null})");
    EXPECT_EQ(call("valheim-session", "plugin:window|internal_toggle_maximize"), R"({"ok":null})");
    EXPECT_EQ(call("main", "dismiss_valheim_session_window"), R"({"ok":null})");
    // The list keeps the order of the calls. Opening the session window shows up as its effects,
    // creating, unminimizing, showing and focusing, under the new window's label instead of the
    // caller's; dismissing it shows up as a request to close.
    EXPECT_EQ(
        host.window_calls(),
        R"([{"window":"main","cmd":"plugin:window|is_maximized","args":{}},)"
        R"({"window":"main","cmd":"plugin:window|toggle_maximize","args":{}},)"
        R"({"window":"main","cmd":"plugin:window|is_maximized","args":{}},)"
        R"({"window":"main","cmd":"plugin:window|set_title","args":{"value":"Library"}},)"
        R"({"window":"valheim-session","cmd":"host:create","args":{"page":"session.html","title":"Valheim session · Ash"}},)"
        R"({"window":"valheim-session","cmd":"host:unminimize","args":{}},)"
        R"({"window":"valheim-session","cmd":"host:show","args":{}},)"
        R"({"window":"valheim-session","cmd":"host:focus","args":{}},)"
        R"({"window":"valheim-session","cmd":"plugin:window|internal_toggle_maximize","args":{}},)"
        R"({"window":"valheim-session","cmd":"host:request_close","args":{}}])");

    // The queue holds one answer per dialog, taken from the front; null stands for a dialog that
    // was cancelled.
    auto queued = host.post("/__test/picker", R"(["/games/Valheim", null, "/games/Kenshi"])");
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->status, 204);
    const std::string folder = R"({"options":{"directory":true,"multiple":false,"title":"Choose"}})";
    EXPECT_EQ(call("main", "plugin:dialog|open", folder), R"({"ok":"/games/Valheim"})");
    EXPECT_EQ(call("main", "plugin:dialog|open", folder), R"({"ok":null})");
    // When several may be chosen, the single queued path comes back inside a list.
    EXPECT_EQ(call("main", "plugin:dialog|open", R"({"options":{"multiple":true}})"), R"({"ok":["/games/Kenshi"]})");
    // The three answers are used up by now, and an empty queue answers like a cancelled dialog.
    EXPECT_EQ(call("main", "plugin:dialog|open", folder), R"({"ok":null})");
    // The queue is set from a JSON list; an object is refused with 400.
    auto refused = host.post("/__test/picker", R"({"path":"/x"})");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
}

TEST(TestHostServe, WritesDownWhatTheOpenerIsAskedToOpen) {
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    EXPECT_EQ(host.invoke(R"({"window":"main","cmd":"open_app_folder","args":{"folder":"logs"}})"), R"({"ok":null})");
    EXPECT_EQ(host.invoke(R"({"window":"main","cmd":"open_external_url","args":{"url":"https://tallowbox.gg/"}})"),
              R"({"ok":null})");
    const std::string calls = host.window_calls();
    // The recorded path starts with the temporary home, whose name varies, so the text before it
    // and the text after it are looked for separately.
    EXPECT_NE(calls.find(R"({"window":"system","cmd":"host:open_folder","args":{"path":")"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find(R"(/com.tallowbox.desktop/logs"}})"), std::string::npos) << calls;
    EXPECT_NE(calls.find(R"({"window":"system","cmd":"host:open_url","args":{"url":"https://tallowbox.gg/"}})"),
              std::string::npos)
        << calls;
}

TEST(TestHostServe, RefusesOversizedBodiesAndOtherSites) {
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    // One byte above the limit is the smallest body that must be refused. It is all spaces, so the
    // status comes from its size and not from a command.
    auto oversized = host.post("/invoke", std::string(ipc::kRequestLimit + 1, ' '));
    ASSERT_TRUE(oversized);
    EXPECT_EQ(oversized->status, 413);

    const std::string body = R"({"window":"main","cmd":"app_info","args":{}})";
    const std::string own = "127.0.0.1:" + std::to_string(host.port());
    struct Case {
        httplib::Headers headers;
        int status;
    };
    // The same valid call is sent with different headers. A browser sends the origin "null" for
    // pages without a proper origin, such as sandboxed frames, so it counts as foreign. The last
    // case has the right port but another host name, as a page would send whose own name was made
    // to resolve to this machine.
    const std::vector<Case> cases = {
        {{{"Origin", "http://" + own}}, 200},
        {{{"Origin", "http://evil.example"}}, 403},
        {{{"Origin", "null"}}, 403},
        {{{"Host", "evil.example:" + std::to_string(host.port())}}, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.begin()->second);
        auto answer = host.client().Post("/invoke", c.headers, body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
    }
}

TEST(TestHostServe, IdleConnectionsDoNotHoldOffThePage) {
    // A browser's preconnects, and more than there are workers.
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    const auto port = static_cast<std::uint16_t>(host.port());
    std::vector<testing::HeldConnection> idle;
    // The connections stay in `idle` until the test ends, so they are still open during the
    // requests and the stop below.
    for (int i = 0; i < 16; ++i) {
        idle.emplace_back(port);
        ASSERT_TRUE(idle.back().connected());
    }
    // The raw client gives up after 10 s, well inside the idle connections' deadline.
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(testing::status_line(testing::exchange_raw(port, {.parts = {request}})), "HTTP/1.1 200 OK") << i;
    }
    // The stop must also succeed while the silent connections are open.
    EXPECT_EQ(host.stop(), 0);
}

// Whether a TCP connection to address:port is accepted.
bool accepts(in_addr address, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr = address;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    // A refused connection and any other failure to connect both count as not accepted.
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    ::close(fd);
    return connected;
}

TEST(TestHostServe, ListensOnTheLoopbackAddressOnly) {
    ServeProcess host;
    ASSERT_GT(host.port(), 0) << host.line();
    std::vector<in_addr> others;
    in_addr second_loopback{htonl(0x7f000002)};  // 127.0.0.2: loopback, but not the bound address
    others.push_back(second_loopback);
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
            // An interface may have no address at all, in which case the pointer is null.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            auto address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
            // INADDR_LOOPBACK is in host byte order, hence the conversion before comparing. The
            // bound address itself is left out, since it has to accept.
            if (ntohl(address.s_addr) != INADDR_LOOPBACK) others.push_back(address);
        }
        ::freeifaddrs(interfaces);
    }
    // This comes first to show that the server does accept connections; without it, the refusals
    // below would prove nothing.
    EXPECT_TRUE(accepts(in_addr{htonl(INADDR_LOOPBACK)}, host.port()));
    for (auto address : others) {
        SCOPED_TRACE(inet_ntoa(address));
        EXPECT_FALSE(accepts(address, host.port()));
    }
}

}  // namespace
}  // namespace tallowbox
