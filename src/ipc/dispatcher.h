#pragma once
// Routes a page's call by command name to its row, decodes the arguments, runs the body off the
// caller's thread and answers exactly once through the call's responder. Synchronous commands run
// on a worker pool, asynchronous ones as tasks on the async runtime (ipc/command_row.h); those
// that take a session slot (or one profile's, one pack's) wait for it in a queue, not on a worker,
// and a body whose last part needs none of its slots leaves them before that part runs.
// The caller's thread is the window's: nothing on it reads the disk, so slots named from the disk
// are named on a worker.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ipc/answer.h"
#include "ipc/app_handle.h"
#include "ipc/command_table.h"
#include "ipc/payload.h"
#include "ipc/slot_queue.h"
#include "ipc/storage_parts.h"
#include "ipc/worker_pool.h"

namespace tallowbox::ipc {

// One call on its way through its slots (dispatcher.cpp).
struct PendingCall;

// The answer of a command body that threw instead of returning its outcome.
inline constexpr std::string_view kInternalErrorCode = "INTERNAL_ERROR";
inline constexpr std::string_view kInternalErrorMessage = "Tallowbox hit an unexpected problem. Try again.";

class Dispatcher {
public:
    // Commands waiting for a session slot are parked without a thread (ipc/slot_queue.h), so the
    // cap only bounds how many commands run at once. A row whose storage part `storage` does not
    // hold is a programming error and throws std::logic_error.
    Dispatcher(const CommandTable& table, AppHandle& app, StorageParts storage, std::size_t max_sync_workers = 16);

    // False when no command has this name: then nothing was answered and `payload` and `respond`
    // are untouched (the caller refuses with not_found_text). True: the answer has been or will be
    // sent through `respond`, also when an argument does not decode.
    bool invoke(std::string_view name, Payload&& payload, Responder&& respond);

private:
    // Enters the call's slots from the `held`-th on, in order; once it holds those named from the
    // arguments, names those its row names from the disk on a worker and enters them too. Then
    // runs the call on a worker, which leaves them all when its body ends, before the rest of its
    // work that needs none of them.
    void take_slots(std::shared_ptr<PendingCall> call, std::size_t held);
    // On a worker: the slots the call's row names from the disk, then on through take_slots.
    void name_from_disk(std::shared_ptr<PendingCall> call);
    void leave_slots(const PendingCall& call);

    const CommandTable& table_;
    StorageParts storage_;
    CommandContext context_;
    // The slots the rows name, by name (and argument text). Before the workers: a job that ends
    // while the workers are being drained still starts the next parked one through its queue.
    SlotQueues slots_;
    WorkerPool workers_;
};

// "Command <name> not found"
std::string not_found_text(std::string_view name);

}  // namespace tallowbox::ipc
