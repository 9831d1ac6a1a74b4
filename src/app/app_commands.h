#pragma once
// The application's own small commands: its version and folders, opening a folder, and the
// Test Lab, which this build always refuses.

#include <string>
#include <vector>

#include "core/result.h"
#include "ipc/app_handle.h"
#include "ipc/command_row.h"
#include "json/codec.h"

namespace tallowbox {

struct AppInfo {
    std::string version;
    std::string data_dir;  // full paths, invalid UTF-8 replaced, no prefix removed
    std::string log_dir;
};

constexpr auto json_record(json::Is<AppInfo>) {
    return json::record<AppInfo>("AppInfo", json::UnknownKeys::Ignore, json::field("version", &AppInfo::version),
                                 json::field("dataDir", &AppInfo::data_dir), json::field("logDir", &AppInfo::log_dir));
}

// Resolves both folders on every call; creates and checks nothing on disk.
Result<AppInfo> app_info(ipc::AppHandle& app);

// `folder` is "data" or "logs", exactly; anything else is refused before any path is resolved.
Result<void> open_app_folder(ipc::AppHandle& app, const std::string& folder);

Result<void> list_test_lab_scenarios();
Result<void> run_kenshi_test_lab_scenario(const std::string& scenario_id);

std::vector<ipc::CommandRow> app_commands();

}  // namespace tallowbox
