#pragma once
// How a command is declared. Each subsystem lists its commands in one function of its own
// (for example `kenshi_commands()` in src/kenshi/kenshi_commands.cpp), which the application joins
// into the one table the dispatcher routes by name (app/app_command_table.cpp):
//
//   std::vector<ipc::CommandRow> kenshi_commands() {
//       return {
//           ipc::sync_command<&install_mod_folder_command>("install_kenshi_mod_folder",
//                                                          {"profileId", "installationPath", "sourceFolder"}),
//           ipc::sync_command<&list_snapshots_command>("list_kenshi_snapshots"),
//       };
//   }
//
// The body is a free function `Result<T> body([AppHandle&,] [Part&,] page arguments...)`:
// - the shell-supplied parameters come first, `ipc::AppHandle&` (`app`) before the subsystem's
//   storage part (`storage`, any non-const reference: ipc/storage_parts.h), and are never read
//   from the page;
// - then one parameter per page argument, in decoding order, each with a key in the list (the
//   count is checked at compile time); its C++ type picks its kind (ipc/arg_decoding.h);
// - the answer is null for Result<void>, else T written compact by the JSON layer (texts,
//   booleans, optionals as null, byte lists as arrays of integers, records with a field table,
//   lists of them); a CommandError goes to the page as {"code":...,"message":...}.
//
// Modes:
//   sync_command            runs on the dispatcher's worker pool (never on the window's thread)
//   async_command           runs as a task on the async runtime (the session window commands)
//   async_blocking_command  a task that moves the body to the runtime's blocking pool; when that
//                           worker dies, the command answers the DeadWorkerError given in its row:
//       ipc::async_blocking_command<&refresh_releases_command>("refresh_re_kenshi_releases",
//           {"RUNTIME_CATALOG", "The runtime catalog task stopped unexpectedly."})
//
// A synchronous body whose last part needs none of the slots its call holds (a launch that has
// started the game and only waits to see it) answers the rest of its work instead of its value: the
// call leaves its slots, so the commands parked on them run meanwhile, then runs the rest on the
// same worker and answers what that gives:
//   Result<ipc::RestWithoutSlots<LaunchResult>> launch_command(...) {
//       ... checks and changes, with the slots held ...
//       return ipc::RestWithoutSlots<LaunchResult>{[=] { return wait_for_the_game(...); }};
//   }
//
// A synchronous command whose body takes a session slot of its storage part names it (each
// subsystem names its own slots), so the dispatcher runs it only when the slot is free and never
// lets it wait for the slot on a worker thread (ipc/slot_queue.h):
//       ipc::waits_for(kValheimSessionSlot,
//                      ipc::sync_command<&session_status_command>("valheim_session_status")),
//
// A command whose body writes one profile's workspace waits the same way for that profile's slot,
// named by its "profileId" argument:
//       ipc::waits_for_each(kValheimProfileSlot, "profileId",
//                           ipc::sync_command<&write_profile_art_command>("write_valheim_profile_art",
//                                                                         {"profileId", "pngBytes"})),
//
// A command whose slots depend on its arguments in another way (the slots of two things, one named
// by what an argument means rather than by its text, or slots chosen by another argument) names
// them itself, in the order it takes them:
//       ipc::waits_as(&install_pack_slots,
//                     ipc::sync_command<&install_pack_command>("install_valheim_pack", {"packId", "profileId"})),
//
// Slots are named on the caller's thread, which is the window's, so those functions read no disk.
// A slot named by what is on disk (an installation's, by its folder with links resolved, so that
// two spellings of one folder share it) is named by a second function, which runs on a worker
// once the call holds the slots the first names, and is taken after those. The first names one by
// the folder's spelling, so that calls spelling it alike keep their order while it is resolved:
//       ipc::waits_as(&profile_and_spelling_slots, &installation_slots,
//                     ipc::sync_command<&install_mod_folder_command>(
//                         "install_kenshi_mod_folder", {"profileId", "installationPath", "sourceFolder"})),
//
// That second function may also take the body's storage part first, when what it names depends on
// the folders or the state the part keeps (whether a profile's workspace lacks what the call would
// wait for):
//       ipc::waits_as(&profile_slots, &cache_slots_if_needed, ipc::async_blocking_command<&prepare>(...)),
//
// A command that the native side routes but no page may call is wrapped the same way:
//       ipc::not_for_pages(ipc::async_blocking_command<&store_catalog_command>(...))
//
// tests/support/command_harness.h calls a command by name with a JSON arguments object.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"
#include "ipc/answer.h"
#include "ipc/app_handle.h"
#include "ipc/arg_decoding.h"
#include "ipc/payload.h"
#include "ipc/storage_parts.h"
#include "json/json.h"

namespace tallowbox::ipc {

enum class Mode { kSync, kAsync, kAsyncBlocking };

struct ShellParams {
    bool app = false;
    PartTag storage = nullptr;  // the storage part the body takes; null: none
};

// The slots of one call, by name, in the order it takes them.
using SlotNames = std::vector<std::string>;

// The name of the slot of the one thing `name` names among the slots of kind `kind` (one per
// profile, one per pack), as ipc::waits_for_each names it.
inline std::string slot_of(std::string_view kind, std::string_view name) {
    return std::string(kind) + '\n' + std::string(name);
}

struct PageArg {
    std::string_view key;
    ArgKind kind;
};

// The fixed failure of an asynchronous command whose blocking worker died without a result.
struct DeadWorkerError {
    std::string_view code;
    std::string_view message;
};

struct CommandContext {
    AppHandle& app;
    const StorageParts& storage;
};

// What a synchronous body gives when the rest of its work needs none of its call's slots: the
// call runs `rest` once it has left them, and answers its outcome.
template <class T>
struct RestWithoutSlots {
    std::function<Result<T>()> rest;
};

// The rest of a call's work, run once it has left its slots; gives the call's answer.
using AfterSlots = std::function<Answer()>;
// What a call's body gave: its answer, or the rest of its work.
using CallOutcome = std::variant<Answer, AfterSlots>;

// A call whose arguments have all decoded: runs the body and encodes its outcome.
using BoundCall = std::function<CallOutcome()>;

struct CommandRow {
    std::string_view name;
    ShellParams shell;
    std::vector<PageArg> args;  // in decoding order
    Mode mode = Mode::kSync;
    std::optional<DeadWorkerError> dead_worker;  // kAsyncBlocking only
    // Decodes the page arguments in order; the first that fails gives the refusal text.
    Result<BoundCall, ArgError> (*bind)(const CommandRow& row, const CommandContext& context,
                                        const Payload& payload) = nullptr;
    std::string_view slot;  // the session slot the body takes; empty: none (kSync only)
    // The slot of one thing the body writes (one profile's folder), taken before the session slot:
    // the slot's kind and the page argument whose text names the thing; empty: none.
    std::string_view own_slot;
    std::string_view own_slot_key;
    // Instead of the two marks above: the slots a call takes, named from its arguments in the order
    // taken (ipc::waits_as); null: the marks.
    SlotNames (*slots_of)(const Payload& payload) = nullptr;
    // The slots named by what is on disk (or in the body's storage part), named on a worker once
    // the call holds the others and taken after them; empty: none.
    std::function<SlotNames(const StorageParts& storage, const Payload& payload)> disk_slots_of;
    bool pages_may_call = true;  // false: routed, but left out of every page's allow list
};

namespace detail {

template <class F>
struct BodyTraits;

template <class T, class... Params>
struct BodyTraits<Result<T> (*)(Params...)> {
    using Value = T;
    using ParamTuple = std::tuple<Params...>;
};

// A leading non-const reference other than the AppHandle is the body's storage part.
template <class Tuple, std::size_t I, bool Present = (I < std::tuple_size_v<Tuple>)>
struct PartParam {
    using Part = void;
};

template <class Tuple, std::size_t I>
struct PartParam<Tuple, I, true> {
    using Param = std::tuple_element_t<I, Tuple>;
    using Bare = std::remove_reference_t<Param>;
    static constexpr bool kIs = std::is_lvalue_reference_v<Param> && !std::is_const_v<Bare> &&
                                !std::is_same_v<Param, AppHandle&>;
    using Part = std::conditional_t<kIs, Bare, void>;
};

template <class T>
inline constexpr bool kIsRestWithoutSlots = false;
template <class T>
inline constexpr bool kIsRestWithoutSlots<RestWithoutSlots<T>> = true;

template <class Tuple, std::size_t I, class Expected>
constexpr bool param_is() {
    if constexpr (I < std::tuple_size_v<Tuple>) {
        return std::is_same_v<std::tuple_element_t<I, Tuple>, Expected>;
    } else {
        return false;
    }
}

template <auto Body>
struct Binding {
    using Traits = BodyTraits<decltype(Body)>;
    using Params = typename Traits::ParamTuple;
    static constexpr bool kApp = param_is<Params, 0, AppHandle&>();
    using Part = typename PartParam<Params, std::size_t{kApp}>::Part;
    static constexpr bool kStorage = !std::is_void_v<Part>;
    static constexpr std::size_t kShellCount = std::size_t{kApp} + std::size_t{kStorage};
    static constexpr std::size_t kPageCount = std::tuple_size_v<Params> - kShellCount;

    template <std::size_t I>
    using PageType = std::remove_cvref_t<std::tuple_element_t<kShellCount + I, Params>>;

    template <class... Args>
    static auto call(AppHandle& app, [[maybe_unused]] void* storage, Args&&... args) {
        if constexpr (kApp && kStorage) {
            return Body(app, *static_cast<Part*>(storage), std::forward<Args>(args)...);
        } else if constexpr (kApp) {
            return Body(app, std::forward<Args>(args)...);
        } else if constexpr (kStorage) {
            return Body(*static_cast<Part*>(storage), std::forward<Args>(args)...);
        } else {
            (void)app;
            (void)storage;
            return Body(std::forward<Args>(args)...);
        }
    }

    static inline AnswerSize answer_size;
    // Only a synchronous call leaves its slots before it answers.
    static constexpr bool kRestWithoutSlots = kIsRestWithoutSlots<typename Traits::Value>;

    template <class T>
    static Answer answer(Result<T>&& outcome) {
        if (!outcome) return error_answer(outcome.error());
        if constexpr (std::is_void_v<T>) {
            return value_answer("null");
        } else {
            json::Writer out(json::Layout::Compact, answer_size.reserve());
            json::write(out, *outcome);
            answer_size.learn(out.text().size());
            return value_answer(out.take());
        }
    }

    template <class T>
    static CallOutcome answer(Result<RestWithoutSlots<T>>&& outcome) {
        if (!outcome) return error_answer(outcome.error());
        return AfterSlots([rest = std::move(outcome->rest)] { return answer(rest()); });
    }

    template <std::size_t I, class Slot>
    static bool decode_into(const CommandRow& row, const Payload& payload, Slot& slot, ArgError& refusal) {
        auto decoded = decode_arg<PageType<I>>(row.name, row.args[I].key, payload);
        if (!decoded) {
            refusal = std::move(decoded).error();
            return false;
        }
        slot.emplace(std::move(decoded).value());
        return true;
    }

    template <std::size_t... I>
    static Result<BoundCall, ArgError> bind(const CommandRow& row, const CommandContext& context,
                                            const Payload& payload, std::index_sequence<I...>) {
        std::tuple<std::optional<PageType<I>>...> decoded;
        ArgError refusal;
        if (!(decode_into<I>(row, payload, std::get<I>(decoded), refusal) && ...)) return fail(std::move(refusal));
        AppHandle* app = &context.app;
        void* storage = nullptr;
        if constexpr (kStorage) storage = context.storage.template find<Part>();
        return BoundCall([app, storage, decoded = std::move(decoded)]() mutable -> CallOutcome {
            return answer(call(*app, storage, std::move(*std::get<I>(decoded))...));
        });
    }

    static Result<BoundCall, ArgError> bind_row(const CommandRow& row, const CommandContext& context,
                                                const Payload& payload) {
        return bind(row, context, payload, std::make_index_sequence<kPageCount>{});
    }

    template <std::size_t... I>
    static std::vector<PageArg> page_args([[maybe_unused]] std::span<const std::string_view> keys,
                                          std::index_sequence<I...>) {
        return {PageArg{keys[I], arg_kind_of<PageType<I>>()}...};
    }

    static constexpr PartTag storage_tag() {
        if constexpr (kStorage) {
            return part_tag<Part>();
        } else {
            return nullptr;
        }
    }

    static CommandRow row(std::string_view name, std::span<const std::string_view> keys, Mode mode,
                          std::optional<DeadWorkerError> dead_worker) {
        return CommandRow{name,
                          ShellParams{kApp, storage_tag()},
                          page_args(keys, std::make_index_sequence<kPageCount>{}),
                          mode,
                          dead_worker,
                          &bind_row,
                          {},
                          {},
                          {},
                          nullptr,
                          nullptr,
                          true};
    }
};

}  // namespace detail

template <auto Body>
CommandRow sync_command(std::string_view name) {
    static_assert(detail::Binding<Body>::kPageCount == 0, "give one key per page argument");
    return detail::Binding<Body>::row(name, {}, Mode::kSync, std::nullopt);
}

template <auto Body, std::size_t N>
CommandRow sync_command(std::string_view name, const std::string_view (&keys)[N]) {
    static_assert(detail::Binding<Body>::kPageCount == N, "give one key per page argument");
    return detail::Binding<Body>::row(name, keys, Mode::kSync, std::nullopt);
}

template <auto Body>
CommandRow async_command(std::string_view name) {
    static_assert(detail::Binding<Body>::kPageCount == 0, "give one key per page argument");
    static_assert(!detail::Binding<Body>::kRestWithoutSlots, "only a synchronous command leaves its slots early");
    return detail::Binding<Body>::row(name, {}, Mode::kAsync, std::nullopt);
}

template <auto Body, std::size_t N>
CommandRow async_command(std::string_view name, const std::string_view (&keys)[N]) {
    static_assert(detail::Binding<Body>::kPageCount == N, "give one key per page argument");
    static_assert(!detail::Binding<Body>::kRestWithoutSlots, "only a synchronous command leaves its slots early");
    return detail::Binding<Body>::row(name, keys, Mode::kAsync, std::nullopt);
}

template <auto Body>
CommandRow async_blocking_command(std::string_view name, DeadWorkerError dead_worker) {
    static_assert(detail::Binding<Body>::kPageCount == 0, "give one key per page argument");
    static_assert(!detail::Binding<Body>::kRestWithoutSlots, "only a synchronous command leaves its slots early");
    return detail::Binding<Body>::row(name, {}, Mode::kAsyncBlocking, dead_worker);
}

template <auto Body, std::size_t N>
CommandRow async_blocking_command(std::string_view name, const std::string_view (&keys)[N],
                                  DeadWorkerError dead_worker) {
    static_assert(detail::Binding<Body>::kPageCount == N, "give one key per page argument");
    static_assert(!detail::Binding<Body>::kRestWithoutSlots, "only a synchronous command leaves its slots early");
    return detail::Binding<Body>::row(name, keys, Mode::kAsyncBlocking, dead_worker);
}

// Marks a command that no page may call: the page's allow list, which is built from the rows,
// leaves it out.
inline CommandRow not_for_pages(CommandRow row) {
    row.pages_may_call = false;
    return row;
}

// Marks a synchronous command as one whose body takes the session slot of that name: commands
// naming the same slot run one after another.
inline CommandRow waits_for(std::string_view slot, CommandRow row) {
    if (row.mode != Mode::kSync) throw std::logic_error("only a synchronous command waits for a session slot");
    if (slot.empty()) throw std::logic_error("a session slot needs a name");
    if (row.slots_of) throw std::logic_error("a command names its slots either by marks or by one function");
    row.slot = slot;
    return row;
}

// Marks a command whose slots `slots` names from the call's arguments, in the order it takes them.
// Commands that take more than one agree on the order, so two never wait for each other's: the slot
// of one profile, then that of one pack, then a session slot.
inline CommandRow waits_as(SlotNames (*slots)(const Payload& payload), CommandRow row) {
    if (row.mode == Mode::kAsync) throw std::logic_error("a task on the async runtime cannot wait for a slot");
    if (!slots || !row.slot.empty() || !row.own_slot.empty()) {
        throw std::logic_error("a command names its slots either by marks or by one function");
    }
    row.slots_of = slots;
    return row;
}

// Marks a command that also takes the slots `on_disk` names from what its arguments name on disk,
// after those `slots` names from the arguments alone. The disk may be a sleeping drive or a stalled
// share, so `on_disk` runs on a worker, never on the caller's thread.
inline CommandRow waits_as(SlotNames (*slots)(const Payload& payload), SlotNames (*on_disk)(const Payload& payload),
                           CommandRow row) {
    if (!on_disk) throw std::logic_error("a command naming slots from the disk needs a function that names them");
    row = waits_as(slots, std::move(row));
    row.disk_slots_of = [on_disk](const StorageParts&, const Payload& payload) { return on_disk(payload); };
    return row;
}

// The same, `on_disk` also taking the storage part the body takes.
template <class Part>
CommandRow waits_as(SlotNames (*slots)(const Payload& payload),
                    SlotNames (*on_disk)(Part& part, const Payload& payload), CommandRow row) {
    if (!on_disk) throw std::logic_error("a command naming slots from the disk needs a function that names them");
    if (row.shell.storage != part_tag<Part>()) {
        throw std::logic_error("a command names slots only from the storage part its body takes");
    }
    row = waits_as(slots, std::move(row));
    row.disk_slots_of = [on_disk](const StorageParts& storage, const Payload& payload) {
        return on_disk(*storage.find<Part>(), payload);
    };
    return row;
}

// Marks a command whose body writes the thing that the text argument `key` names (one profile's
// folder): commands naming the same slot and the same text run one after another, parked as for a
// session slot, whatever else they wait for. A command taking both takes this slot first, so
// two commands never wait for each other's.
inline CommandRow waits_for_each(std::string_view slot, std::string_view key, CommandRow row) {
    if (row.mode == Mode::kAsync) throw std::logic_error("a task on the async runtime cannot wait for a slot");
    if (slot.empty() || key.empty()) throw std::logic_error("a slot per argument needs a name and an argument");
    if (row.slots_of) throw std::logic_error("a command names its slots either by marks or by one function");
    row.own_slot = slot;
    row.own_slot_key = key;
    return row;
}

}  // namespace tallowbox::ipc
