#include "ipc/dispatcher.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "core/logging.h"

namespace tallowbox::ipc {

// Only the thread carrying the call on touches it: the slot queues and the worker pool hand it
// from one thread to the next.
struct PendingCall {
    const CommandRow* row;
    Payload payload;
    Responder respond;
    SlotNames slots;               // in the order taken
    bool named_from_disk = false;  // the slots the row names from the disk are among `slots`
};

namespace {

// Runs `step`; what it throws is logged as the command stopping unexpectedly, and gives no value.
template <class Step>
auto unless_thrown(std::string_view command, Step&& step) -> std::optional<decltype(step())> {
    try {
        return step();
    } catch (const std::exception& error) {
        log::error(log::kMain, "Command " + std::string(command) + " stopped unexpectedly: " + error.what());
    } catch (...) {
        log::error(log::kMain, "Command " + std::string(command) + " stopped unexpectedly");
    }
    return std::nullopt;
}

Answer internal_error_answer() { return error_answer(command_error(kInternalErrorCode, kInternalErrorMessage)); }

// Runs `step`, turning anything it throws into the internal-error answer.
template <class Step>
auto guarded(std::string_view command, Step&& step) -> decltype(step()) {
    if (auto outcome = unless_thrown(command, std::forward<Step>(step))) return std::move(*outcome);
    return internal_error_answer();
}

CallOutcome run_here(const CommandRow& row, const CommandContext& context, const Payload& payload) {
    return guarded(row.name, [&]() -> CallOutcome {
        auto bound = row.bind(row, context, payload);
        if (!bound) return refusal_answer(std::move(bound).error().text);
        return (*bound)();
    });
}

CallOutcome run_on_blocking_pool(const CommandRow& row, const CommandContext& context, const Payload& payload) {
    return guarded(row.name, [&]() -> CallOutcome {
        auto bound = row.bind(row, context, payload);
        if (!bound) return refusal_answer(std::move(bound).error().text);
        auto handle = context.app.runtime.spawn_blocking(std::move(bound).value());
        if (auto outcome = handle.join()) return std::move(*outcome);
        return error_answer(command_error(row.dead_worker->code, row.dead_worker->message));
    });
}

// Runs the call's body and answers it; or, when the rest of the body's work needs none of the
// call's slots, hands that rest back unanswered, to run once they are left.
std::optional<AfterSlots> run_call(const PendingCall& call, const CommandContext& context) {
    auto outcome = call.row->mode == Mode::kAsyncBlocking ? run_on_blocking_pool(*call.row, context, call.payload)
                                                          : run_here(*call.row, context, call.payload);
    if (auto* rest = std::get_if<AfterSlots>(&outcome)) return std::move(*rest);
    call.respond(std::get<Answer>(std::move(outcome)));
    return std::nullopt;
}

void run_rest(const PendingCall& call, const AfterSlots& rest) { call.respond(guarded(call.row->name, rest)); }

// A call that holds no slot runs its rest at once.
void run_whole_call(const PendingCall& call, const CommandContext& context) {
    if (auto rest = run_call(call, context)) run_rest(call, *rest);
}

// The slots a call takes as it arrives, in the order it takes them: those its row names from the
// arguments, or the one its argument names, then the session slot.
SlotNames slots_of(const CommandRow& row, const Payload& payload) {
    if (row.slots_of) return row.slots_of(payload);
    SlotNames keys;
    if (!row.own_slot.empty()) {
        keys.push_back(slot_of(row.own_slot, text_arg_or_empty(payload, row.own_slot_key)));
    }
    if (!row.slot.empty()) keys.emplace_back(row.slot);
    return keys;
}

}  // namespace

Dispatcher::Dispatcher(const CommandTable& table, AppHandle& app, StorageParts storage, std::size_t max_sync_workers)
    : table_(table),
      storage_(std::move(storage)),
      context_{app, storage_},
      workers_("command worker", max_sync_workers) {
    for (const auto& row : table.rows()) {
        if (row.shell.storage && !storage_.has(row.shell.storage)) {
            throw std::logic_error("Command " + std::string(row.name) + " takes a storage part nobody lent");
        }
    }
}

bool Dispatcher::invoke(std::string_view name, Payload&& payload, Responder&& respond) {
    const CommandRow* row = table_.find(name);
    if (!row) return false;
    auto call = std::make_shared<PendingCall>(PendingCall{row, std::move(payload), std::move(respond), {}});
    call->slots = slots_of(*row, call->payload);
    if (!call->slots.empty() || row->disk_slots_of) {
        // A blocking task holding a slot waits for its end on a worker, as a synchronous command would.
        take_slots(std::move(call), 0);
    } else if (row->mode != Mode::kSync) {
        context_.app.runtime.spawn([call = std::move(call), context = context_] { run_whole_call(*call, context); });
    } else {
        workers_.post([call = std::move(call), context = context_] { run_whole_call(*call, context); });
    }
    return true;
}

void Dispatcher::take_slots(std::shared_ptr<PendingCall> call, std::size_t held) {
    if (held < call->slots.size()) {
        const std::string key = call->slots[held];
        slots_.enter(key, [this, call = std::move(call), held]() mutable { take_slots(std::move(call), held + 1); });
        return;
    }
    if (call->row->disk_slots_of && !call->named_from_disk) {
        workers_.post([this, call = std::move(call)]() mutable { name_from_disk(std::move(call)); });
        return;
    }
    workers_.post([this, call = std::move(call)] {
        std::optional<AfterSlots> rest;
        {
            struct Leave {
                Dispatcher& dispatcher;
                const PendingCall& call;
                ~Leave() { dispatcher.leave_slots(call); }
            } leave{*this, *call};
            rest = run_call(*call, context_);
        }
        if (rest) run_rest(*call, *rest);
    });
}

void Dispatcher::name_from_disk(std::shared_ptr<PendingCall> call) {
    auto named = unless_thrown(call->row->name, [&] { return call->row->disk_slots_of(storage_, call->payload); });
    if (!named) {
        leave_slots(*call);
        call->respond(internal_error_answer());
        return;
    }
    const std::size_t held = call->slots.size();
    call->slots.insert(call->slots.end(), named->begin(), named->end());
    call->named_from_disk = true;
    take_slots(std::move(call), held);
}

void Dispatcher::leave_slots(const PendingCall& call) {
    for (auto key = call.slots.rbegin(); key != call.slots.rend(); ++key) slots_.leave(*key);
}

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace tallowbox::ipc
