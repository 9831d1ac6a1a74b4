#pragma once
// Calls commands by name the way the window does, with fresh data and log folders, and waits for
// the answer:
//
//   testing::CommandHarness harness;
//   auto answer = harness.call("save_state", R"({"json":"{}"})");
//   EXPECT_EQ(answer.kind, ipc::Answer::Kind::kValue);
//   EXPECT_EQ(answer.text, "null");
//
// Answers: kValue with the compact JSON, kError with {"code":...,"message":...}, kRefusal with the
// plain text ("Command x not found", "invalid args ..."). The real command table is used unless
// one is given; no window exists unless a WindowHost (testing::FakeWindows) is given.

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_command_table.h"
#include "app/app_storage.h"
#include "ipc/answer.h"
#include "ipc/command_host.h"
#include "ipc/permissions.h"
#include "support/fake_path_resolver.h"
#include "support/fake_windows.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

class CommandHarness {
public:
    explicit CommandHarness(const ipc::CommandTable& table = app_command_table(),
                            platform::WindowHost* windows = nullptr);
    ~CommandHarness();

    // `args_json` is the payload's JSON text; text that does not parse fails the test.
    ipc::Answer call(std::string_view name, std::string_view args_json = "{}");
    // Sends the call without waiting; the future holds the answer once it comes.
    std::future<ipc::Answer> start(std::string_view name, std::string_view args_json = "{}");
    // The call carries a raw byte payload instead of JSON.
    ipc::Answer call_with_bytes(std::string_view name);
    // Through the application's page permissions first, as a page of that window and origin.
    ipc::Answer call_as(const ipc::Caller& caller, std::string_view name, std::string_view args_json = "{}");

    const std::filesystem::path& data_dir() const { return data_dir_; }
    const std::filesystem::path& log_dir() const { return log_dir_; }
    AppStorage& storage() { return *storage_; }
    ipc::AppHandle& app() { return host_->app(); }
    ipc::CommandHost& host() { return *host_; }
    FakePathResolver paths;  // starts with data_dir() and log_dir(); tests may clear either

private:
    TempDir root_;
    std::filesystem::path data_dir_;
    std::filesystem::path log_dir_;
    std::unique_ptr<AppStorage> storage_;
    std::unique_ptr<ipc::CommandHost> host_;
};

}  // namespace tallowbox::testing
