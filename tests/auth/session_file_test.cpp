#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/command_harness.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Kind = ipc::Answer::Kind;
using testing::names_in;
using testing::read_file_text;
using testing::write_file;

constexpr const char* kFullSession =
    R"({"accessToken":"at-1","refreshToken":"rt-1","userId":"u1","username":"Alice","usernameKey":"alice",)"
    R"("email":"a@example.com","avatarUrl":"https://example.com/a.png","storedAt":"2026-03-01T12:34:56.789+00:00"})";

std::string error_text(std::string_view message) {
    return R"({"code":"AUTH_SESSION","message":")" + std::string(message) + R"("})";
}

unsigned mode_bits(const fs::path& path) {
    struct stat attributes {};
    EXPECT_EQ(::stat(path.c_str(), &attributes), 0) << path;
    return attributes.st_mode & 07777;
}

class AuthSessionFile : public ::testing::Test {
protected:
    testing::CommandHarness harness;
    fs::path file = harness.storage().auth.auth_session_file;

    ipc::Answer save(std::string_view session_json) {
        return harness.call("save_auth_session", R"({"session":)" + std::string(session_json) + "}");
    }
    ipc::Answer load() { return harness.call("load_auth_session"); }
};

TEST_F(AuthSessionFile, SaveWritesACompactPrivateFileThatLoadsBack) {
    fs::permissions(file.parent_path(), fs::perms::all, fs::perm_options::replace);
    testing::LogCapture log;
    EXPECT_EQ(save(kFullSession).text, "null");
    EXPECT_EQ(read_file_text(file), kFullSession);
    EXPECT_EQ(mode_bits(file), 0600u);
    EXPECT_EQ(mode_bits(file.parent_path()), 0700u);
    EXPECT_EQ(log.records(),
              std::vector<std::string>{"[tallowbox_desktop::auth_session][INFO] Desktop auth session saved"});

    auto loaded = load();
    EXPECT_EQ(loaded.kind, Kind::kValue);
    EXPECT_EQ(loaded.text, kFullSession);
}

TEST_F(AuthSessionFile, SaveCreatesMissingFoldersPrivately) {
    harness.storage().auth.auth_session_file = harness.data_dir() / "a" / "b" / "auth-session-v1.json";
    EXPECT_EQ(save(R"(["t","r"])").text, "null");
    EXPECT_EQ(mode_bits(harness.data_dir() / "a" / "b"), 0700u);
}

TEST_F(AuthSessionFile, NoFileLoadsAsNullAndClearsQuietly) {
    testing::LogCapture log;
    EXPECT_EQ(load().text, "null");
    EXPECT_EQ(harness.call("clear_auth_session").text, "null");
    EXPECT_TRUE(log.records().empty());

    ASSERT_EQ(save(kFullSession).text, "null");
    EXPECT_EQ(harness.call("clear_auth_session").text, "null");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(log.records().back(), "[tallowbox_desktop::auth_session][INFO] Desktop auth session cleared");
    EXPECT_EQ(load().text, "null");
}

TEST_F(AuthSessionFile, LoadTakesTheObjectOrArrayFormWithDefaults) {
    const std::pair<const char*, const char*> cases[] = {
        {R"( {"accessToken":"a","refreshToken":""} )",
         R"({"accessToken":"a","refreshToken":"","userId":"","username":"","usernameKey":"","email":"","avatarUrl":"","storedAt":""})"},
        {R"(["a","r","u"])",
         R"({"accessToken":"a","refreshToken":"r","userId":"u","username":"","usernameKey":"","email":"","avatarUrl":"","storedAt":""})"},
        {R"({"accessToken":" a ","refreshToken":"r","extra":1})",
         R"({"accessToken":" a ","refreshToken":"r","userId":"","username":"","usernameKey":"","email":"","avatarUrl":"","storedAt":""})"},
    };
    for (auto [content, expected] : cases) {
        write_file(file, content);
        EXPECT_EQ(load().text, expected) << content;
    }
    // The unknown key is dropped by the next save.
    ASSERT_EQ(save(load().text).text, "null");
    EXPECT_EQ(read_file_text(file).find("extra"), std::string::npos);
}

TEST_F(AuthSessionFile, RefusedFilesAreLeftAsTheyAre) {
    const std::pair<std::string, const char*> cases[] = {
        {R"({"accessToken":" \n","refreshToken":"r"})", "Access token is missing from the saved session."},
        {R"({"accessToken":"","refreshToken":"r"})", "Access token is missing from the saved session."},
        {R"({"accessToken":"a"})", "Saved auth session is not valid JSON."},
        {R"({"accessToken":"a","refreshToken":null})", "Saved auth session is not valid JSON."},
        {R"({"accessToken":"a","refreshToken":"r","email":5})", "Saved auth session is not valid JSON."},
        {R"({"accessToken":"a","refreshToken":"r","accessToken":"b"})", "Saved auth session is not valid JSON."},
        {R"({"accessToken":"a","refreshToken":"r"} x)", "Saved auth session is not valid JSON."},
        {R"(["a","r","","","","","","",""])", "Saved auth session is not valid JSON."},
        {"{\"accessToken\":\"\xff\",\"refreshToken\":\"r\"}", "Cannot read the saved auth session."},
    };
    for (const auto& [content, message] : cases) {
        write_file(file, content);
        auto answer = load();
        EXPECT_EQ(answer.kind, Kind::kError);
        EXPECT_EQ(answer.text, error_text(message)) << content;
        EXPECT_TRUE(read_file_text(file) == content);
    }
}

TEST_F(AuthSessionFile, LoadRefusesAFileAboveTheLimitBeforeReadingIt) {
    std::string session = R"({"accessToken":"a","refreshToken":"r"})";
    write_file(file, session + std::string(65'536 - session.size(), ' '));
    EXPECT_EQ(load().kind, Kind::kValue);

    write_file(file, session + std::string(65'537 - session.size(), ' '));
    ScopedFsFault unreadable(FsStep::kRead, file, std::errc::io_error);
    EXPECT_EQ(load().text, error_text("Auth session file exceeds the size limit."));
}

TEST_F(AuthSessionFile, LoadFailuresOfTheFileSystem) {
    write_file(file, kFullSession);
    {
        ScopedFsFault unreadable(FsStep::kRead, file, std::errc::io_error);
        EXPECT_EQ(load().text, error_text("Cannot read the saved auth session."));
    }
    fs::remove(file);
    fs::create_symlink(file, file);  // a loop: its attributes cannot be read
    EXPECT_EQ(load().text, error_text("Cannot access the saved auth session."));
}

TEST_F(AuthSessionFile, SaveRefusesWhatLoadingWouldRefuse) {
    write_file(file, kFullSession);
    const std::pair<std::string, const char*> cases[] = {
        {R"({"accessToken":" ","refreshToken":"r"})", "Access token is missing from the saved session."},
        {R"({"accessToken":"","refreshToken":"r"})", "Access token is missing from the saved session."},
        {R"({"accessToken":")" + std::string(40'000, 'a') + R"(","refreshToken":")" + std::string(25'537, 'r') +
             R"("})",
         "Saved session exceeds the size limit."},
        // Tokens exactly at their limit still make a file above the file limit.
        {R"({"accessToken":")" + std::string(40'000, 'a') + R"(","refreshToken":")" + std::string(25'536, 'r') +
             R"("})",
         "Saved session exceeds the size limit."},
    };
    for (const auto& [session, message] : cases) {
        EXPECT_EQ(save(session).text, error_text(message));
        EXPECT_TRUE(read_file_text(file) == kFullSession);
    }
}

TEST_F(AuthSessionFile, ArgumentsThatDoNotDecodeAreRefusedBeforeTheBody) {
    for (const char* session : {R"({"accessToken":"a"})", R"({"accessToken":"a","refreshToken":1})", R"(["a"])",
                                R"(["a","r","","","","","","",""])", R"("a")", "null"}) {
        EXPECT_EQ(save(session).kind, Kind::kRefusal) << session;
    }
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AuthSessionFile, FailedSavesKeepThePreviousFileAndLeaveNoTemporaryFile) {
    ASSERT_EQ(save(kFullSession).text, "null");
    const fs::path folder = file.parent_path();
    const auto before = names_in(folder);
    struct Case {
        FsStep step;
        fs::path scope;
        const char* message;
    };
    const Case cases[] = {
        {FsStep::kCreateDir, folder, "Cannot create application data folder."},
        {FsStep::kOpen, folder, "Cannot create temporary auth session."},
        {FsStep::kWrite, folder, "Cannot write auth session."},
        {FsStep::kSync, folder, "Cannot write auth session."},
        {FsStep::kRename, file, "Cannot commit auth session."},
    };
    for (const auto& c : cases) {
        ScopedFsFault fault(c.step, c.scope, std::errc::permission_denied);
        EXPECT_EQ(save(R"(["other","r"])").text, error_text(c.message));
        EXPECT_EQ(read_file_text(file), kFullSession);
        EXPECT_EQ(names_in(folder), before);
    }
    harness.storage().auth.auth_session_file = "auth-session-v1.json";
    EXPECT_EQ(save(kFullSession).text, error_text("Invalid application directory."));
}

TEST_F(AuthSessionFile, AFailedClearLeavesTheFile) {
    ASSERT_EQ(save(kFullSession).text, "null");
    ScopedFsFault fault(FsStep::kRemove, file, std::errc::permission_denied);
    EXPECT_EQ(harness.call("clear_auth_session").text, error_text("Cannot clear the saved auth session."));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(AuthSessionFile, TokensNeverReachTheLog) {
    testing::LogCapture log;
    ASSERT_EQ(save(kFullSession).text, "null");
    ASSERT_EQ(load().kind, Kind::kValue);
    save(R"({"accessToken":"at-1","refreshToken":")" + std::string(70'000, 'r') + R"("})");
    write_file(file, R"({"accessToken":"at-1","refreshToken":"rt-1",)");
    load();
    ASSERT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("at-1"), std::string::npos) << line;
        EXPECT_EQ(line.find("rt-1"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tallowbox
