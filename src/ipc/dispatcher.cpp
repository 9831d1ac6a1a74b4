#include "ipc/dispatcher.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/logging.h"

namespace tallowbox::ipc {
namespace {

// Runs `step`, turning anything it throws into the internal-error answer.
template <class Step>
Answer guarded(std::string_view command, Step&& step) {
    try {
        return step();
    } catch (const std::exception& error) {
        log::error(log::kMain, "Command " + std::string(command) + " stopped unexpectedly: " + error.what());
    } catch (...) {
        log::error(log::kMain, "Command " + std::string(command) + " stopped unexpectedly");
    }
    return error_answer(command_error(kInternalErrorCode, kInternalErrorMessage));
}

Answer run_here(const CommandRow& row, const CommandContext& context, const Payload& payload) {
    return guarded(row.name, [&] {
        auto bound = row.bind(row, context, payload);
        if (!bound) return refusal_answer(std::move(bound).error().text);
        return (*bound)();
    });
}

Answer run_on_blocking_pool(const CommandRow& row, const CommandContext& context, const Payload& payload) {
    return guarded(row.name, [&]() -> Answer {
        auto bound = row.bind(row, context, payload);
        if (!bound) return refusal_answer(std::move(bound).error().text);
        auto handle = context.app.runtime.spawn_blocking(std::move(bound).value());
        if (auto answer = handle.join()) return std::move(*answer);
        return error_answer(command_error(row.dead_worker->code, row.dead_worker->message));
    });
}

// The slots a call takes, in the order it takes them: those its row names from the arguments, or
// the one its argument names, then the session slot.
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
    auto keys = slots_of(*row, payload);
    auto job = [row, context = context_, payload = std::move(payload), respond = std::move(respond)] {
        respond(row->mode == Mode::kAsyncBlocking ? run_on_blocking_pool(*row, context, payload)
                                                  : run_here(*row, context, payload));
    };
    if (!keys.empty()) {
        // A blocking task holding a slot waits for its end on a worker, as a synchronous command would.
        run_holding(std::move(keys), 0, std::move(job));
    } else if (row->mode != Mode::kSync) {
        context_.app.runtime.spawn(std::move(job));
    } else {
        workers_.post(std::move(job));
    }
    return true;
}

void Dispatcher::run_holding(std::vector<std::string> keys, std::size_t held, std::function<void()> job) {
    if (held == keys.size()) {
        workers_.post([this, keys = std::move(keys), job = std::move(job)] {
            struct Leave {
                SlotQueues& slots;
                const std::vector<std::string>& keys;
                ~Leave() {
                    for (auto key = keys.rbegin(); key != keys.rend(); ++key) slots.leave(*key);
                }
            } leave{slots_, keys};
            job();
        });
        return;
    }
    const std::string key = keys[held];
    slots_.enter(key, [this, keys = std::move(keys), held, job = std::move(job)]() mutable {
        run_holding(std::move(keys), held + 1, std::move(job));
    });
}

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace tallowbox::ipc
