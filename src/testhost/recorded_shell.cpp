/*
 * Answers window, dialog and opener requests from state in memory and keeps a list of them. Page
 * commands enter through run; command bodies use the window methods, whose requests go through
 * host_request, and the opener methods, which call record directly. One mutex guards the call
 * list, the maximized set, the pick queue and the open windows. It is not recursive, so record and
 * host_request must be called without holding it.
 */
#include "testhost/recorded_shell.h"

#include "core/app_identity.h"
#include "ipc/permissions.h"
#include "json/json.h"
#include "testhost/call_args_json.h"
#include "webview/shell_command_table.h"

namespace tallowbox::testhost {
namespace {

using webview::ShellCommand;

ipc::Answer json_answer(const json::Value& value) { return ipc::value_answer(json::write_compact(value)); }

// A missing key or a value that isn't a boolean counts as false.
bool flag(const json::Value& options, std::string_view key) {
    const json::Value* found = json::find_member(options, key);
    return found && found->kind() == json::Value::Kind::Boolean && found->boolean();
}

json::Value object(json::Value::Object members) { return json::Value(std::move(members)); }

}  // namespace

ipc::Answer RecordedShell::run(std::string_view window, std::string_view name, const json::Value& args) {
    auto command = webview::shell_command_for(name);
    // Unknown names are refused, and the three identity questions below answered, before record is
    // reached, so neither kind shows up in calls_json.
    if (!command) return ipc::refusal_answer(webview::unsupported_text(name));
    switch (*command) {
        case ShellCommand::kAppVersion: return json_answer(std::string(kAppVersion));
        case ShellCommand::kAppName: return json_answer(std::string(kProductName));
        case ShellCommand::kAppIdentifier: return json_answer(std::string(kAppIdentifier));
        default: break;
    }
    record(window, name, args);
    // Locked only after record has returned, because record takes the same mutex itself.
    std::lock_guard lock(mutex_);
    switch (*command) {
        case ShellCommand::kToggleMaximize:
            // Being in the set means maximized: a window's first toggle adds it, the second
            // removes it.
            if (auto maximized = maximized_.find(window); maximized != maximized_.end()) {
                maximized_.erase(maximized);
            } else {
                maximized_.emplace(window);
            }
            break;
        case ShellCommand::kIsMaximized: return json_answer(maximized_.contains(window));
        case ShellCommand::kClose:
            // Only windows added by create are in this map; closing another one is recorded but
            // changes nothing here.
            if (auto open = open_windows_.find(window); open != open_windows_.end()) open_windows_.erase(open);
            break;
        case ShellCommand::kOpenDialog: {
            // The dialog's options may be nested under an "options" key or be the arguments
            // themselves.
            const json::Value* nested = json::find_member(args, "options");
            const json::Value& options = nested && nested->is_object() ? *nested : args;
            // An empty queue and a queued null both leave no pick and answer null. A queued path
            // /a answers as "/a", or as the one-element list ["/a"] when multiple is true.
            auto pick = picks_.empty() ? std::nullopt : picks_.front();
            if (!picks_.empty()) picks_.pop_front();
            if (!pick) return json_answer(nullptr);
            return json_answer(flag(options, "multiple") ? json::Value(json::Value::Array{*pick}) : json::Value(*pick));
        }
        case ShellCommand::kMessageDialog: return json_answer(true);  // the user pressed OK
        default: break;
    }
    return json_answer(nullptr);
}

void RecordedShell::queue_picks(const std::vector<std::optional<std::string>>& picks) {
    std::lock_guard lock(mutex_);
    picks_.insert(picks_.end(), picks.begin(), picks.end());
}

std::string RecordedShell::calls_json() const {
    std::string list = "[";
    std::lock_guard lock(mutex_);
    for (const Call& call : calls_) {
        // Anything longer than the opening bracket means a call has already been written.
        if (list.size() > 1) list += ',';
        list += R"({"window":)";
        json::append_quoted(list, call.window);
        list += R"(,"cmd":)";
        json::append_quoted(list, call.cmd);
        list += R"(,"args":)";
        append_call_args(list, call.args);
        list += '}';
    }
    return list + "]";
}

void RecordedShell::record(std::string_view window, std::string_view cmd, json::Value args) const {
    std::lock_guard lock(mutex_);
    calls_.push_back(Call{std::string(window), std::string(cmd), std::move(args)});
}

// The request is recorded whether or not the window exists, and the result tells which. The lock
// is released on return, so callers that change the map take it again.
bool RecordedShell::host_request(std::string_view label, std::string_view request, json::Value args) {
    record(label, "host:" + std::string(request), std::move(args));
    std::lock_guard lock(mutex_);
    return open_windows_.contains(label);
}

bool RecordedShell::exists(std::string_view label) {
    std::lock_guard lock(mutex_);
    return open_windows_.contains(label);
}

std::optional<std::string> RecordedShell::url(std::string_view label) {
    std::lock_guard lock(mutex_);
    auto open = open_windows_.find(label);
    if (open == open_windows_.end()) return std::nullopt;
    return open->second;
}

bool RecordedShell::create(const platform::NewWindow& window) {
    // Here true means the label is already taken, so create fails, though the attempt stays
    // recorded.
    if (host_request(window.label, "create", object({{"page", window.page}, {"title", window.title}}))) return false;
    std::lock_guard lock(mutex_);
    // The new window shows its page at once, as a window of the shell does once loaded.
    open_windows_.emplace(window.label, std::string(ipc::kAppOrigin) + "/" + window.page);
    return true;
}

bool RecordedShell::set_title(std::string_view label, std::string_view title) {
    return host_request(label, "set_title", object({{"title", std::string(title)}}));
}

bool RecordedShell::navigate(std::string_view label, std::string_view url) {
    if (!host_request(label, "navigate", object({{"url", std::string(url)}}))) return false;
    std::lock_guard lock(mutex_);
    // Looked up again because another thread may have removed the window since host_request let go
    // of the lock; the result is still true.
    if (auto open = open_windows_.find(label); open != open_windows_.end()) open->second = url;
    return true;
}

bool RecordedShell::run_script(std::string_view label, std::string_view script) {
    return host_request(label, "run_script", object({{"script", std::string(script)}}));
}

bool RecordedShell::unminimize(std::string_view label) { return host_request(label, "unminimize"); }
bool RecordedShell::show(std::string_view label) { return host_request(label, "show"); }
bool RecordedShell::focus(std::string_view label) { return host_request(label, "focus"); }

bool RecordedShell::request_close(std::string_view label) {
    if (!host_request(label, "request_close")) return false;
    // The window is removed within this call, so exists and url no longer find the label once it
    // returns.
    std::lock_guard lock(mutex_);
    if (auto open = open_windows_.find(label); open != open_windows_.end()) open_windows_.erase(open);
    return true;
}

bool RecordedShell::destroy(std::string_view label) {
    if (!host_request(label, "destroy")) return false;
    std::lock_guard lock(mutex_);
    if (auto open = open_windows_.find(label); open != open_windows_.end()) open_windows_.erase(open);
    return true;
}

// This method is const, and record can still add to the list because mutex_ and calls_ are
// mutable. The result is success whatever the folder.
Result<void, std::string> RecordedShell::open_folder(const std::filesystem::path& folder) const {
    record("system", "host:open_folder", object({{"path", folder.string()}}));
    return {};
}

Result<void, std::string> RecordedShell::open_url(const std::string& url) const {
    record("system", "host:open_url", object({{"url", url}}));
    return {};
}

}  // namespace tallowbox::testhost
