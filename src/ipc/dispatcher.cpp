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
        if (!row.slot.empty()) slots_.try_emplace(row.slot);
    }
}

bool Dispatcher::invoke(std::string_view name, Payload&& payload, Responder&& respond) {
    const CommandRow* row = table_.find(name);
    if (!row) return false;
    auto job = [row, context = context_, payload = std::move(payload), respond = std::move(respond)] {
        respond(row->mode == Mode::kAsyncBlocking ? run_on_blocking_pool(*row, context, payload)
                                                  : run_here(*row, context, payload));
    };
    if (row->mode != Mode::kSync) {
        context_.app.runtime.spawn(std::move(job));
    } else if (row->slot.empty()) {
        workers_.post(std::move(job));
    } else {
        SlotQueue& queue = slots_.at(row->slot);
        queue.enter([this, &queue, job = std::move(job)] {
            workers_.post([&queue, job] {
                struct Leave {
                    SlotQueue& queue;
                    ~Leave() { queue.leave(); }
                } leave{queue};
                job();
            });
        });
    }
    return true;
}

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace tallowbox::ipc
