#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ipc/command_table.h"
#include "ipc/storage_parts.h"
#include "json/json.h"
#include "state/state_storage.h"
#include "support/command_harness.h"
#include "support/log_capture.h"

namespace tallowbox {
namespace {

using ipc::Answer;

struct Echo {
    std::string text;
    std::optional<std::string> note;
    std::optional<std::uint64_t> size;
    bool flag = false;
    std::vector<std::string> names;
    std::vector<std::uint8_t> bytes;
};

constexpr auto json_record(json::Is<Echo>) {
    return json::record<Echo>("Echo", json::UnknownKeys::Ignore, json::field("text", &Echo::text),
                              json::field("note", &Echo::note), json::field("size", &Echo::size),
                              json::field("flag", &Echo::flag), json::field("names", &Echo::names),
                              json::field("bytes", &Echo::bytes));
}

Result<Echo> echo_every_kind(StateStorage&, std::string text, std::optional<std::string> note,
                             std::optional<std::uint64_t> size, bool flag, std::vector<std::string> names,
                             std::vector<std::uint8_t> bytes) {
    return Echo{std::move(text), std::move(note), size, flag, std::move(names), std::move(bytes)};
}

Result<void> do_nothing() { return {}; }
Result<bool> answer_true(ipc::AppHandle&, StateStorage&) { return true; }
Result<std::optional<std::string>> nothing_found(StateStorage&) { return std::optional<std::string>(); }
// The part the application lent, not a copy of it.
Result<std::string> state_file_name(StateStorage& state) { return state.state_file.filename().string(); }
struct UnlentPart {};
Result<void> needs_unlent_part(UnlentPart&) { return {}; }
Result<std::string> fail_plainly(const std::string&) { return command_error("TEST_FAILED", "It failed as asked."); }
Result<std::string> throw_instead(const std::string&) { throw std::runtime_error("broken"); }

// Blocks until the test releases it; lets a test see two commands run at once.
std::promise<void>* release_gate = nullptr;
Result<std::string> wait_for_gate(const std::string& id) {
    release_gate->get_future().wait();
    return id;
}
Result<std::string> open_gate(const std::string& id) {
    release_gate->set_value();
    return id;
}

// What the session slot commands did, in order.
std::promise<void>* slot_gate = nullptr;
// Set, when a test gives one, once a command has reached the gate (holding its slots, but for the
// rest of a body that needs none).
std::promise<void>* slots_held = nullptr;
std::mutex slot_log_mutex;
std::vector<std::string> slot_log;
void log_slot_step(const std::string& id) {
    std::lock_guard lock(slot_log_mutex);
    slot_log.push_back(id);
}
Result<std::string> log_after_slot_gate(const std::string& id) {
    if (slots_held) slots_held->set_value();
    slot_gate->get_future().wait();
    log_slot_step(id);
    return id;
}
Result<std::string> log_at_once(const std::string& id) {
    log_slot_step(id);
    return id;
}

// Bodies whose rest needs none of their slots: it waits for the gate, or throws.
Result<ipc::RestWithoutSlots<std::string>> log_then_rest_after_gate(const std::string& id) {
    log_slot_step(id + " first part");
    return ipc::RestWithoutSlots<std::string>{[id] { return log_after_slot_gate(id); }};
}
Result<ipc::RestWithoutSlots<std::string>> rest_throws(const std::string&) {
    return ipc::RestWithoutSlots<std::string>{[]() -> Result<std::string> { throw std::runtime_error("broken"); }};
}

// The same for commands that take the slot of one profile, named by their "profile" argument.
Result<std::string> log_note_after_slot_gate(const std::string&, const std::string& note) {
    return log_after_slot_gate(note);
}
Result<std::string> log_note_at_once(const std::string&, const std::string& note) { return log_at_once(note); }

// Slots named from the disk, by commands whose "folder" argument spells a folder: "link" spells the
// folder "real" spells, and "broken" one that cannot be looked up. While the test holds the naming
// gate shut, naming waits as on a sleeping drive.
std::shared_future<void> naming_gate;
ipc::SlotNames spelling_slots(const ipc::Payload& args) {
    return {ipc::slot_of("spelling_slot", ipc::text_arg_or_empty(args, "folder"))};
}
ipc::SlotNames folder_slots(const ipc::Payload& args) {
    if (naming_gate.valid()) naming_gate.wait();
    const auto spelling = ipc::text_arg_or_empty(args, "folder");
    if (spelling == "broken") throw std::runtime_error("unreadable");
    return {ipc::slot_of("folder_slot", spelling == "link" ? "real" : spelling)};
}
ipc::CommandRow waits_for_folder(ipc::CommandRow row) {
    return ipc::waits_as(&spelling_slots, &folder_slots, std::move(row));
}

const ipc::CommandTable& test_table() {
    static const ipc::CommandTable table({
        ipc::sync_command<&echo_every_kind>("echo_every_kind", {"text", "note", "size", "flag", "names", "bytes"}),
        ipc::sync_command<&do_nothing>("do_nothing"),
        ipc::sync_command<&answer_true>("answer_true"),
        ipc::sync_command<&nothing_found>("nothing_found"),
        ipc::sync_command<&state_file_name>("state_file_name"),
        ipc::sync_command<&fail_plainly>("fail_plainly", {"why"}),
        ipc::sync_command<&throw_instead>("throw_instead", {"why"}),
        ipc::sync_command<&wait_for_gate>("wait_for_gate", {"id"}),
        ipc::sync_command<&open_gate>("open_gate", {"id"}),
        ipc::async_blocking_command<&fail_plainly>("blocking_fail", {"why"},
                                                   {"TEST_TASK", "The test task stopped unexpectedly."}),
        ipc::async_blocking_command<&throw_instead>("blocking_dies", {"why"},
                                                    {"TEST_TASK", "The test task stopped unexpectedly."}),
        ipc::async_command<&wait_for_gate>("async_wait_for_gate", {"id"}),
        ipc::async_command<&open_gate>("async_open_gate", {"id"}),
        ipc::waits_for("slot_a", ipc::sync_command<&log_after_slot_gate>("slot_a_hold", {"id"})),
        ipc::waits_for("slot_a", ipc::sync_command<&log_at_once>("slot_a_log", {"id"})),
        ipc::waits_for("slot_b", ipc::sync_command<&log_at_once>("slot_b_log", {"id"})),
        ipc::waits_for("slot_a", ipc::sync_command<&log_then_rest_after_gate>("slot_a_then_rest", {"id"})),
        ipc::waits_for("slot_a", ipc::sync_command<&rest_throws>("slot_a_rest_throws", {"id"})),
        ipc::waits_for_each("profile_slot", "profile",
                            ipc::sync_command<&log_note_after_slot_gate>("profile_hold", {"profile", "note"})),
        ipc::waits_for_each("profile_slot", "profile",
                            ipc::async_blocking_command<&log_note_at_once>("profile_blocking_log", {"profile", "note"},
                                                                           {"TEST_TASK", "The test task stopped."})),
        ipc::waits_for_each("profile_slot", "profile",
                            ipc::waits_for("slot_a", ipc::sync_command<&log_note_at_once>("profile_and_a_log",
                                                                                          {"profile", "note"}))),
        waits_for_folder(ipc::sync_command<&log_note_after_slot_gate>("folder_hold", {"folder", "note"})),
        waits_for_folder(ipc::sync_command<&log_note_at_once>("folder_log", {"folder", "note"})),
    });
    return table;
}

constexpr std::string_view kFullArgs =
    R"({"text":"a \"b\"","note":null,"size":18446744073709551615,"flag":true,"names":["x",""],"bytes":[0,255]})";

TEST(Dispatcher, DecodesEveryArgumentKindAndEncodesTheResult) {
    testing::CommandHarness harness(test_table());
    auto answer = harness.call("echo_every_kind", kFullArgs);
    EXPECT_EQ(answer.kind, Answer::Kind::kValue);
    EXPECT_EQ(
        answer.text,
        R"({"text":"a \"b\"","note":null,"size":18446744073709551615,"flag":true,"names":["x",""],"bytes":[0,255]})");
}

TEST(Dispatcher, OptionalArgumentsMayBeAbsentAndUnknownKeysAreIgnored) {
    testing::CommandHarness harness(test_table());
    auto answer = harness.call("echo_every_kind",
                               R"({"storage":1,"app":2,"text":"","flag":false,"names":[],"bytes":[],"Text":5})");
    EXPECT_EQ(answer.text, R"({"text":"","note":null,"size":null,"flag":false,"names":[],"bytes":[]})");
}

TEST(Dispatcher, RefusesArgumentsThatDoNotDecodeWithTheShellText) {
    const std::string prefix = "invalid args `";
    struct Case {
        std::string args;
        std::string refusal;
    };
    const std::string base = R"("text":"t","flag":true,"names":[],"bytes":[])";
    const Case cases[] = {
        {R"({})",
         "invalid args `text` for command `echo_every_kind`: command echo_every_kind missing required key text"},
        {R"([])",
         "invalid args `text` for command `echo_every_kind`: command echo_every_kind missing required key text"},
        {R"("text")",
         "invalid args `text` for command `echo_every_kind`: command echo_every_kind missing required key text"},
        {R"({"text":null})",
         "invalid args `text` for command `echo_every_kind`: invalid type: null, expected a string"},
        {R"({"text":5})",
         "invalid args `text` for command `echo_every_kind`: invalid type: integer `5`, expected a string"},
        {"{" + base + R"(,"note":7})",
         "invalid args `note` for command `echo_every_kind`: invalid type: integer `7`, expected a string"},
        {"{" + base + R"(,"size":-1})",
         "invalid args `size` for command `echo_every_kind`: invalid value: integer `-1`, expected u64"},
        {"{" + base + R"(,"size":1.5})",
         "invalid args `size` for command `echo_every_kind`: invalid type: floating point `1.5`, expected u64"},
        {"{" + base + R"(,"size":"1"})",
         "invalid args `size` for command `echo_every_kind`: invalid type: string \"1\", expected u64"},
        {R"({"text":"t","flag":1})",
         "invalid args `flag` for command `echo_every_kind`: invalid type: integer `1`, expected a boolean"},
        {R"({"text":"t","flag":null})",
         "invalid args `flag` for command `echo_every_kind`: invalid type: null, expected a boolean"},
        {R"({"text":"t","flag":true})",
         "invalid args `names` for command `echo_every_kind`: command echo_every_kind missing required key names"},
        {R"({"text":"t","flag":true,"names":"x"})",
         "invalid args `names` for command `echo_every_kind`: invalid type: string \"x\", expected a sequence"},
        {R"({"text":"t","flag":true,"names":["x",1]})",
         "invalid args `names` for command `echo_every_kind`: invalid type: integer `1`, expected a string"},
        {R"({"text":"t","flag":true,"names":[],"bytes":[256]})",
         "invalid args `bytes` for command `echo_every_kind`: invalid value: integer `256`, expected u8"},
        {R"({"text":"t","flag":true,"names":[],"bytes":[-1]})",
         "invalid args `bytes` for command `echo_every_kind`: invalid value: integer `-1`, expected u8"},
        {R"({"text":"t","flag":true,"names":[],"bytes":{}})",
         "invalid args `bytes` for command `echo_every_kind`: invalid type: map, expected a sequence"},
        // The first argument in decoding order that fails is the one reported.
        {R"({"text":1,"flag":1})",
         "invalid args `text` for command `echo_every_kind`: invalid type: integer `1`, expected a string"},
    };
    testing::CommandHarness harness(test_table());
    for (const auto& c : cases) {
        auto answer = harness.call("echo_every_kind", c.args);
        EXPECT_EQ(answer.kind, Answer::Kind::kRefusal) << c.args;
        EXPECT_EQ(answer.text, c.refusal) << c.args;
    }
}

TEST(Dispatcher, ARawBytePayloadFailsTheFirstPageArgumentOnly) {
    testing::CommandHarness harness(test_table());
    auto refused = harness.call_with_bytes("echo_every_kind");
    EXPECT_EQ(refused.kind, Answer::Kind::kRefusal);
    EXPECT_EQ(refused.text,
              "invalid args `text` for command `echo_every_kind`: command echo_every_kind expected a value for key "
              "text but the IPC call used a bytes payload");
    EXPECT_EQ(harness.call_with_bytes("do_nothing").text, "null");
}

TEST(Dispatcher, AnswersEachResultFormAndPassesCommandErrorsOnUnchanged) {
    testing::CommandHarness harness(test_table());
    EXPECT_EQ(harness.call("do_nothing").text, "null");
    EXPECT_EQ(harness.call("answer_true").text, "true");
    EXPECT_EQ(harness.call("nothing_found").text, "null");
    testing::LogCapture capture;
    auto failed = harness.call("fail_plainly", R"({"why":"x"})");
    EXPECT_EQ(failed.kind, Answer::Kind::kError);
    EXPECT_EQ(failed.text, R"({"code":"TEST_FAILED","message":"It failed as asked."})");
    EXPECT_EQ(capture.records(),
              std::vector<std::string>{"[tallowbox_desktop][WARN] Local operation failed: TEST_FAILED"});
}

TEST(Dispatcher, OnlyTheExactNameIsRouted) {
    testing::CommandHarness harness(test_table());
    const std::string names[] = {"Do_nothing", "do_nothing ", "do_nothin", "", std::string(34, 'a')};
    for (const auto& name : names) {
        auto answer = harness.call(name);
        EXPECT_EQ(answer.kind, Answer::Kind::kRefusal);
        EXPECT_EQ(answer.text, "Command " + name + " not found");
    }
}

TEST(Dispatcher, ABodyThatThrowsAnswersTheInternalError) {
    testing::CommandHarness harness(test_table());
    auto answer = harness.call("throw_instead", R"({"why":"x"})");
    EXPECT_EQ(answer.kind, Answer::Kind::kError);
    EXPECT_EQ(answer.text, R"({"code":"INTERNAL_ERROR","message":"Tallowbox hit an unexpected problem. Try again."})");
    EXPECT_EQ(harness.call("do_nothing").text, "null");
}

TEST(Dispatcher, ADeadBlockingWorkerAnswersTheCommandsOwnError) {
    testing::CommandHarness harness(test_table());
    testing::LogCapture capture;
    auto died = harness.call("blocking_dies", R"({"why":"x"})");
    EXPECT_EQ(died.kind, Answer::Kind::kError);
    EXPECT_EQ(died.text, R"({"code":"TEST_TASK","message":"The test task stopped unexpectedly."})");
    auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "[tallowbox_desktop][ERROR] Blocking task stopped unexpectedly: broken");
    EXPECT_EQ(records[1], "[tallowbox_desktop][WARN] Local operation failed: TEST_TASK");

    EXPECT_EQ(harness.call("blocking_fail", R"({"why":"x"})").text,
              R"({"code":"TEST_FAILED","message":"It failed as asked."})");
    auto refused = harness.call("blocking_fail", R"({"why":1})");
    EXPECT_EQ(refused.kind, Answer::Kind::kRefusal);
    EXPECT_EQ(refused.text,
              "invalid args `why` for command `blocking_fail`: invalid type: integer `1`, expected a string");
}

// A command that waits does not hold up the next one: the second releases the first.
TEST(Dispatcher, CommandsRunConcurrentlyAndEachAnswersThroughItsOwnResponder) {
    for (auto [waiting, releasing] :
         {std::pair{"wait_for_gate", "open_gate"}, {"async_wait_for_gate", "async_open_gate"}}) {
        std::promise<void> gate;
        release_gate = &gate;
        testing::CommandHarness harness(test_table());
        auto first = std::async(std::launch::async,
                                [&, command = waiting] { return harness.call(command, R"({"id":"first"})"); });
        EXPECT_EQ(harness.call(releasing, R"({"id":"second"})").text, "\"second\"");
        EXPECT_EQ(first.get().text, "\"first\"");
    }
    release_gate = nullptr;
}

// The second command of slot_a is parked when it arrives, since the first holds the slot; slot_b's
// command runs meanwhile (if it waited for slot_a, nothing would open the gate).
TEST(Dispatcher, CommandsOfOneSessionSlotRunOneAfterAnother) {
    std::promise<void> gate;
    slot_gate = &gate;
    slot_log.clear();
    {
        testing::CommandHarness harness(test_table());
        auto held = harness.start("slot_a_hold", R"({"id":"held"})");
        auto parked = harness.start("slot_a_log", R"({"id":"parked"})");
        EXPECT_EQ(harness.call("slot_b_log", R"({"id":"other slot"})").text, "\"other slot\"");
        gate.set_value();
        EXPECT_EQ(held.get().text, "\"held\"");
        EXPECT_EQ(parked.get().text, "\"parked\"");
    }
    EXPECT_EQ(slot_log, (std::vector<std::string>{"other slot", "held", "parked"}));
    slot_gate = nullptr;
}

// The rest of a body that needs none of its slots runs once its call has left them: a command
// parked on the slot runs while the rest still waits, and the call answers what the rest gives, a
// throw as the internal error.
TEST(Dispatcher, TheRestOfABodyRunsOnceItsCallHasLeftItsSlots) {
    std::promise<void> gate;
    slot_gate = &gate;
    std::promise<void> at_gate;
    slots_held = &at_gate;
    slot_log.clear();
    {
        testing::CommandHarness harness(test_table());
        auto rest = harness.start("slot_a_then_rest", R"({"id":"rest"})");
        at_gate.get_future().wait();
        EXPECT_EQ(harness.call("slot_a_log", R"({"id":"beside the rest"})").text, "\"beside the rest\"");
        gate.set_value();
        EXPECT_EQ(rest.get().text, "\"rest\"");
        EXPECT_EQ(harness.call("slot_a_rest_throws", R"({"id":"x"})").text,
                  R"({"code":"INTERNAL_ERROR","message":"Tallowbox hit an unexpected problem. Try again."})");
        EXPECT_EQ(harness.call("slot_a_log", R"({"id":"after the throw"})").text, "\"after the throw\"");
    }
    EXPECT_EQ(slot_log, (std::vector<std::string>{"rest first part", "beside the rest", "rest", "after the throw"}));
    slot_gate = nullptr;
    slots_held = nullptr;
}

// Commands of one profile's slot run one after another, a blocking task among them; another
// profile's run meanwhile, and so does a command of the session slot that a parked command also
// takes, since a parked command waits for its profile's slot before it takes the session slot.
TEST(Dispatcher, CommandsOfOneProfilesSlotRunOneAfterAnother) {
    std::promise<void> gate;
    slot_gate = &gate;
    slot_log.clear();
    {
        testing::CommandHarness harness(test_table());
        auto held = harness.start("profile_hold", R"({"profile":"p1","note":"p1 held"})");
        auto blocking = harness.start("profile_blocking_log", R"({"profile":"p1","note":"p1 blocking"})");
        auto both = harness.start("profile_and_a_log", R"({"profile":"p1","note":"p1 both"})");
        EXPECT_EQ(harness.call("profile_and_a_log", R"({"profile":"p2","note":"p2 both"})").text, "\"p2 both\"");
        EXPECT_EQ(harness.call("slot_a_log", R"({"id":"slot a"})").text, "\"slot a\"");
        gate.set_value();
        EXPECT_EQ(held.get().text, "\"p1 held\"");
        EXPECT_EQ(blocking.get().text, "\"p1 blocking\"");
        EXPECT_EQ(both.get().text, "\"p1 both\"");
    }
    EXPECT_EQ(slot_log, (std::vector<std::string>{"p2 both", "slot a", "p1 held", "p1 blocking", "p1 both"}));
    slot_gate = nullptr;
}

// A call sent from another thread, so that a dispatcher naming its slots on the caller's thread
// shows as a call that has not returned rather than as a hung test. Far longer than a call that
// only queues takes; only one waiting for the naming gate reaches it.
constexpr auto kCallReturns = std::chrono::seconds(60);

// Naming a slot from the disk may wait on a sleeping drive: the call returns at once and the
// command runs once the naming is done.
TEST(Dispatcher, SlotsNamedFromTheDiskAreNamedOffTheCallersThread) {
    std::promise<void> naming_done;
    naming_gate = naming_done.get_future().share();
    slot_log.clear();
    {
        testing::CommandHarness harness(test_table());
        auto sent = std::async(std::launch::async,
                               [&] { return harness.start("folder_log", R"({"folder":"real","note":"named"})"); });
        const bool returned = sent.wait_for(kCallReturns) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the call waited for its slots' naming";
        EXPECT_TRUE(slot_log.empty());
        naming_done.set_value();
        EXPECT_EQ(sent.get().get().text, "\"named\"");
    }
    EXPECT_EQ(slot_log, std::vector<std::string>{"named"});
    naming_gate = {};
}

// Two spellings of one folder take its slot one after the other; calls spelling it alike keep
// the order they came in, though each is named on a worker; another folder's runs meanwhile.
TEST(Dispatcher, SpellingsOfOneFolderRunOneAfterAnotherAndOneSpellingInOrder) {
    std::promise<void> gate;
    slot_gate = &gate;
    std::promise<void> holding;
    slots_held = &holding;
    slot_log.clear();
    {
        testing::CommandHarness harness(test_table());
        auto held = harness.start("folder_hold", R"({"folder":"real","note":"held"})");
        holding.get_future().wait();
        auto linked = harness.start("folder_log", R"({"folder":"link","note":"linked"})");
        auto first = harness.start("folder_log", R"({"folder":"real","note":"first"})");
        auto second = harness.start("folder_log", R"({"folder":"real","note":"second"})");
        EXPECT_EQ(harness.call("folder_log", R"({"folder":"other","note":"other"})").text, "\"other\"");
        gate.set_value();
        for (auto* answer : {&held, &linked, &first, &second}) EXPECT_EQ(answer->get().kind, Answer::Kind::kValue);
    }
    ASSERT_EQ(slot_log.size(), 5u);
    EXPECT_EQ(slot_log[0], "other");
    EXPECT_EQ(slot_log[1], "held");
    const auto at = [](const std::string& note) { return std::ranges::find(slot_log, note) - slot_log.begin(); };
    EXPECT_LT(at("first"), at("second"));
    slot_gate = nullptr;
    slots_held = nullptr;
}

// A naming that throws answers the internal error and leaves the slots the call held, so the next
// call spelling the folder alike is answered too instead of waiting for good.
TEST(Dispatcher, ANamingThatThrowsAnswersTheInternalErrorAndLeavesItsSlots) {
    testing::CommandHarness harness(test_table());
    testing::LogCapture capture;
    for (int call = 0; call < 2; ++call) {
        auto answer = harness.call("folder_log", R"({"folder":"broken","note":"never"})");
        EXPECT_EQ(answer.kind, Answer::Kind::kError);
        EXPECT_EQ(answer.text,
                  R"({"code":"INTERNAL_ERROR","message":"Tallowbox hit an unexpected problem. Try again."})");
    }
    const auto records = capture.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front(), "[tallowbox_desktop][ERROR] Command folder_log stopped unexpectedly: unreadable");
    EXPECT_EQ(harness.call("folder_log", R"({"folder":"real","note":"named"})").text, "\"named\"");
}

TEST(CommandTable, RefusesANameDeclaredTwice) {
    std::vector<ipc::CommandRow> rows = {ipc::sync_command<&do_nothing>("do_nothing"),
                                         ipc::sync_command<&do_nothing>("do_nothing")};
    EXPECT_THROW(ipc::CommandTable table(std::move(rows)), std::logic_error);
}

TEST(Dispatcher, ABodyGetsTheStoragePartOfItsType) {
    testing::CommandHarness harness(test_table());
    auto answer = harness.call("state_file_name");
    EXPECT_EQ(answer.text, "\"state-v1.json\"");
    EXPECT_EQ(test_table().find("state_file_name")->shell.storage, ipc::part_tag<StateStorage>());
}

// A slot named on a worker may come from the storage part the body takes: the very part lent.
const StateStorage* part_naming_a_slot = nullptr;
ipc::SlotNames no_slots(const ipc::Payload&) { return {}; }
ipc::SlotNames state_file_slots(StateStorage& state, const ipc::Payload&) {
    part_naming_a_slot = &state;
    return {ipc::slot_of("state_file_slot", state.state_file.filename().string())};
}

TEST(Dispatcher, SlotsNamedFromTheBodysStoragePartSeeThePartLentAndNoOther) {
    ipc::CommandTable table(
        {ipc::waits_as(&no_slots, &state_file_slots, ipc::sync_command<&state_file_name>("state_file_name"))});
    testing::CommandHarness harness(table);
    EXPECT_EQ(harness.call("state_file_name").text, "\"state-v1.json\"");
    EXPECT_EQ(part_naming_a_slot, &harness.storage().state);
    EXPECT_THROW((void)ipc::waits_as(&no_slots, &state_file_slots, ipc::sync_command<&do_nothing>("do_nothing")),
                 std::logic_error);
}

TEST(Dispatcher, RefusesATableWhosePartNobodyLent) {
    ipc::CommandTable table({ipc::sync_command<&needs_unlent_part>("needs_unlent_part")});
    EXPECT_THROW(testing::CommandHarness harness(table), std::logic_error);
}

TEST(CommandTable, RowsDescribeTheirParametersAsData) {
    const auto* row = test_table().find("echo_every_kind");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->shell.app);
    EXPECT_TRUE(row->shell.storage);
    ASSERT_EQ(row->args.size(), 6u);
    EXPECT_EQ(row->args[2].key, "size");
    EXPECT_EQ(row->args[2].kind, ipc::ArgKind::kOptionalU64);
    EXPECT_EQ(row->args[5].kind, ipc::ArgKind::kByteList);
    const auto* both = test_table().find("answer_true");
    EXPECT_TRUE(both->shell.app && both->shell.storage);
    EXPECT_EQ(test_table().find("blocking_dies")->mode, ipc::Mode::kAsyncBlocking);
}

}  // namespace
}  // namespace tallowbox
