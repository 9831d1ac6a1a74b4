/*
 * Implements four small commands and the rows that bind them to their names. The folder commands
 * ask the handle's path resolver on each call and replace its error with a fixed code and message,
 * while the Test Lab commands share one refusal.
 */
#include "app/app_commands.h"

#include "core/app_identity.h"
#include "core/text/utf8.h"
#include "platform/opener.h"

namespace tallowbox {
namespace {

CommandError test_lab_disabled() {
    return command_error("TEST_LAB_DISABLED", "The Test Lab is available only in development builds.");
}

}  // namespace

// The data folder is resolved first, so its message is the one returned when both folders fail.
Result<AppInfo> app_info(ipc::AppHandle& app) {
    auto data_dir = app.paths.app_data_dir();
    if (!data_dir) return command_error("APP_PATH", "Data directory unavailable.");
    auto log_dir = app.paths.app_log_dir();
    if (!log_dir) return command_error("APP_PATH", "Log directory unavailable.");
    return AppInfo{std::string(kAppVersion), utf8_lossy(data_dir->native()), utf8_lossy(log_dir->native())};
}

Result<void> open_app_folder(ipc::AppHandle& app, const std::string& folder) {
    using Resolve = Result<std::filesystem::path, std::string> (platform::PathResolver::*)() const;
    // Picking a member function first lets both folders share the error handling below. Every
    // branch that does not return sets it, so it is never null when called.
    Resolve resolve = nullptr;
    if (folder == "data") {
        resolve = &platform::PathResolver::app_data_dir;
    } else if (folder == "logs") {
        resolve = &platform::PathResolver::app_log_dir;
    } else {
        return command_error("INVALID_FOLDER", "Only application data and logs can be opened.");
    }
    // The resolver reports failure as a plain string, which is dropped here in favour of a
    // CommandError.
    auto path = (app.paths.*resolve)();
    if (!path) return command_error("APP_PATH", "Application directory unavailable.");
    if (!platform::opener().open_folder(*path)) {
        return command_error("OPEN_FOLDER", "Could not open the application folder.");
    }
    return {};
}

Result<void> list_test_lab_scenarios() { return test_lab_disabled(); }

// The scenario id is left unnamed because it is never read: any value gets the same refusal.
Result<void> run_kenshi_test_lab_scenario(const std::string&) { return test_lab_disabled(); }

std::vector<ipc::CommandRow> app_commands() {
    // The braces name the arguments that follow the AppHandle, so open_app_folder lists only
    // "folder" and app_info lists none.
    return {
        ipc::sync_command<&app_info>("app_info"),
        ipc::sync_command<&open_app_folder>("open_app_folder", {"folder"}),
        ipc::sync_command<&list_test_lab_scenarios>("list_test_lab_scenarios"),
        ipc::sync_command<&run_kenshi_test_lab_scenario>("run_kenshi_test_lab_scenario", {"scenarioId"}),
    };
}

}  // namespace tallowbox
