/*
 * Runs commands against a CommandHost built over temporary folders. Each call makes a
 * PendingAnswer and hands its responder to the host, then blocks on the matching future or, in
 * start, gives that future to the caller. call, start and call_with_bytes use the dispatcher
 * directly, while call_as goes through the host with a caller.
 */
#include "support/command_harness.h"

#include <chrono>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "app/page_permissions.h"
#include "json/parse.h"

namespace tallowbox::testing {
namespace {

// Long enough for any command under test; only a hung command reaches it.
constexpr auto kAnswerDeadline = std::chrono::seconds(120);

// One answer to wait for; the responder may outlive the wait.
struct PendingAnswer {
    // The responder keeps its own share of the promise, so an answer that comes after wait has
    // given up still has somewhere to land. It must be declared before future, which is made from
    // it.
    std::shared_ptr<std::promise<ipc::Answer>> promise = std::make_shared<std::promise<ipc::Answer>>();
    std::future<ipc::Answer> future = promise->get_future();

    ipc::Responder responder() const {
        return [promise = promise](ipc::Answer answer) { promise->set_value(std::move(answer)); };
    }
    ipc::Answer wait() {
        if (future.wait_for(kAnswerDeadline) != std::future_status::ready) {
            ADD_FAILURE() << "no answer arrived";
            return ipc::refusal_answer("no answer");
        }
        return future.get();
    }
};

ipc::Payload parse_payload(std::string_view args_json) {
    auto parsed = json::parse(args_json);
    if (!parsed) {
        ADD_FAILURE() << "arguments are not JSON: " << args_json;
        // ADD_FAILURE does not stop the test, so the command still runs, with a default JSON value
        // as its payload.
        return ipc::Payload::from_json({});
    }
    return ipc::Payload::from_json(std::move(parsed).value());
}

}  // namespace

CommandHarness::CommandHarness(const ipc::CommandTable& table, platform::WindowHost* windows)
    : data_dir_(root_ / "data"), log_dir_(root_ / "logs"), storage_(make_app_storage(data_dir_)) {
    std::filesystem::create_directories(data_dir_);
    std::filesystem::create_directories(log_dir_);
    paths.data_dir = data_dir_;
    paths.log_dir = log_dir_;
    host_ = std::make_unique<ipc::CommandHost>(table, page_permissions(), paths, storage_parts(*storage_), windows);
}

// The host goes first: it waits for every answer still on its way.
CommandHarness::~CommandHarness() { host_.reset(); }

ipc::Answer CommandHarness::call(std::string_view name, std::string_view args_json) {
    PendingAnswer pending;
    if (!host_->dispatcher().invoke(name, parse_payload(args_json), pending.responder())) {
        return ipc::refusal_answer(ipc::not_found_text(name));
    }
    return pending.wait();
}

std::future<ipc::Answer> CommandHarness::start(std::string_view name, std::string_view args_json) {
    PendingAnswer pending;
    if (!host_->dispatcher().invoke(name, parse_payload(args_json), pending.responder())) {
        // The refusal goes into the promise here, so the caller gets a future that is ready at
        // once.
        pending.promise->set_value(ipc::refusal_answer(ipc::not_found_text(name)));
    }
    return std::move(pending.future);
}

ipc::Answer CommandHarness::call_with_bytes(std::string_view name) {
    PendingAnswer pending;
    if (!host_->dispatcher().invoke(name, ipc::Payload::raw_bytes(), pending.responder())) {
        return ipc::refusal_answer(ipc::not_found_text(name));
    }
    return pending.wait();
}

ipc::Answer CommandHarness::call_as(const ipc::Caller& caller, std::string_view name, std::string_view args_json) {
    PendingAnswer pending;
    // No result is checked here, so a refusal too must come through the responder, or the wait
    // runs to its deadline.
    host_->call(caller, name, parse_payload(args_json), pending.responder());
    return pending.wait();
}

}  // namespace tallowbox::testing
