/*
 * Exercises load_state and save_state on a real file in a temporary folder, checking the returned
 * error, the bytes on disk, the names in the folder and the log. The fixture gives a test its own
 * folder and storage, and the storage remembers whether a load has succeeded, which a save
 * requires. Failures of single file steps are provoked by ScopedFsFault objects that act while
 * they live. The rule running through the tests is that a refused or failed save leaves the file
 * on disk as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "core/files/fs_error.h"
#include "state/state_file.h"
#include "state/state_rules.h"
#include "state_documents.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

using Json = nlohmann::ordered_json;
using testing::read_file_text;
using testing::write_file;

// Whole log records, compared exactly. The loaded record is written even when there was no file to
// load.
constexpr std::string_view kLoaded = "[tallowbox_desktop][INFO] Application state loaded";
constexpr std::string_view kSaved = "[tallowbox_desktop][INFO] Application state saved";

std::string valid_text() { return testing::state_v2().dump(2); }

// A valid document padded with trailing blanks to exactly `size` bytes.
std::string valid_text_of_size(std::size_t size) {
    // JSON allows blanks after the document, so padding changes the size and not the validity.
    // `size` must be no less than the length of the dump, or resize() would cut the document
    // short.
    auto text = testing::state_v2().dump();
    text.resize(size, ' ');
    return text;
}

// Directory order is unspecified and the names are not sorted, so the result suits comparison with
// an empty folder or a single name.
std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

void expect_error(const CommandError& error, std::string_view code, std::string_view message) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.message, message);
}

class StateFileTest : public ::testing::Test {
protected:
    // `dir` must stay above `storage`: members are initialised in the order of declaration, and
    // the storage is made from the folder's path.
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir.path());
    // A reference to the live field, so it follows when a test points the storage at another path.
    const std::filesystem::path& state_file() const { return storage->state.state_file; }

    // A failed ASSERT in a helper leaves the helper only, and the calling test carries on.
    void load_ok() { ASSERT_TRUE(load_state(storage->state).ok()); }
};

TEST_F(StateFileTest, FirstStartLoadsNothingThenSavesAndReturnsTheTextByteForByte) {
    testing::LogCapture capture;
    auto nothing = load_state(storage->state);
    ASSERT_TRUE(nothing.ok());
    // Two layers: the call succeeded, and the optional inside is empty because no file exists.
    // This counts as a load, which is why the save below is allowed.
    EXPECT_FALSE(nothing->has_value());

    // The odd indentation and outer blanks would be lost if the text were parsed and written out
    // again, so equality shows that the caller's own bytes are stored.
    auto unusual = "\n  " + testing::state_v2().dump(5) + "\t\n";
    ASSERT_TRUE(save_state(storage->state, unusual).ok());
    EXPECT_EQ(read_file_text(state_file()), unusual);
    auto loaded = load_state(storage->state);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->value(), unusual);
    // The state file alone is left, so the save has cleared away its temporary file.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"state-v1.json"});
    EXPECT_EQ(capture.records(),
              (std::vector<std::string>{std::string(kLoaded), std::string(kSaved), std::string(kLoaded)}));
}

TEST_F(StateFileTest, SaveBeforeAnyLoadIsRefusedWhetherOrNotAFileExists) {
    auto absent = save_state(storage->state, valid_text());
    ASSERT_FALSE(absent.ok());
    expect_error(absent.error(), "STATE_NOT_LOADED", "Load existing state before saving.");
    EXPECT_FALSE(std::filesystem::exists(state_file()));

    // This content is no valid state either, so getting STATE_NOT_LOADED shows that the refusal
    // comes before any judgement of the file.
    write_file(state_file(), "{\"kept\":true}");
    auto present = save_state(storage->state, valid_text());
    ASSERT_FALSE(present.ok());
    EXPECT_EQ(present.error().code, "STATE_NOT_LOADED");
    EXPECT_EQ(read_file_text(state_file()), "{\"kept\":true}");
}

TEST_F(StateFileTest, AFileThatFailsToLoadLeavesTheStateUnloaded) {
    auto v3 = testing::state_v2();
    v3["schemaVersion"] = 3;
    write_file(state_file(), v3.dump());
    auto loaded = load_state(storage->state);
    ASSERT_FALSE(loaded.ok());
    expect_error(loaded.error(), "STATE_FORMAT", kStateVersionMessage);
    // A load that failed does not open the way for a save, which could otherwise replace a file
    // this version cannot read.
    EXPECT_EQ(save_state(storage->state, valid_text()).error().code, "STATE_NOT_LOADED");
}

TEST_F(StateFileTest, ReadFailuresOfTheFile) {
    struct Case {
        std::string name;
        std::string content;
        std::string_view code;
        std::string_view message;
    };
    // The first two rows fail at different stages. A byte order mark is valid UTF-8, so the file
    // is read and the JSON is then refused; 0xFF occurs nowhere in UTF-8, so the reading itself
    // fails, although the document before it is complete.
    const std::vector<Case> cases = {
        {"byte order mark", "\xEF\xBB\xBF" + valid_text(), "STATE_FORMAT", kStateStructureMessage},
        {"not UTF-8", valid_text() + "\xFF", "STATE_READ", "Cannot read application state."},
        {"one byte over the limit", valid_text_of_size(kStateSizeLimit + 1), "STATE_SIZE",
         "State file exceeds the size limit; original data was preserved."},
    };
    for (const auto& c : cases) {
        write_file(state_file(), c.content);
        auto loaded = load_state(storage->state);
        ASSERT_FALSE(loaded.ok()) << c.name;
        expect_error(loaded.error(), c.code, c.message);
    }
}

TEST_F(StateFileTest, AFileOfExactlyTheLimitLoads) {
    auto text = valid_text_of_size(kStateSizeLimit);
    write_file(state_file(), text);
    auto loaded = load_state(storage->state);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->value(), text);
}

TEST_F(StateFileTest, AFileTooLargeIsRefusedWithoutBeingOpened) {
    write_file(state_file(), valid_text_of_size(kStateSizeLimit + 1));
    // With opening set to fail, the size message can appear only if the size is judged before the
    // file is opened.
    ScopedFsFault unopenable(FsStep::kOpen, state_file(), std::errc::io_error);
    EXPECT_EQ(load_state(storage->state).error().message,
              "State file exceeds the size limit; original data was preserved.");
}

TEST_F(StateFileTest, MetadataAndOpenFailures) {
    write_file(state_file(), valid_text());
    {
        // The inner block ends the life of this fault before the second failure is set up.
        ScopedFsFault unreadable(FsStep::kRead, state_file(), std::errc::io_error);
        expect_error(load_state(storage->state).error(), "STATE_READ", "Cannot read application state.");
    }
    // The system reports that a parent is not a directory, which must not pass for an absent file;
    // that would load as nothing and permit a save.
    storage->state.state_file = state_file() / "state-v1.json";  // a path through a regular file
    expect_error(load_state(storage->state).error(), "STATE_READ", "Cannot access application state.");
}

TEST_F(StateFileTest, NewTextOfExactlyTheLimitIsAcceptedAndOneByteMoreRefused) {
    load_ok();
    auto at_limit = valid_text_of_size(kStateSizeLimit);
    ASSERT_TRUE(save_state(storage->state, at_limit).ok());
    EXPECT_EQ(read_file_text(state_file()), at_limit);

    auto over = save_state(storage->state, valid_text_of_size(kStateSizeLimit + 1));
    ASSERT_FALSE(over.ok());
    expect_error(over.error(), "STATE_SIZE", "State exceeds the size limit.");
    EXPECT_EQ(read_file_text(state_file()), at_limit);
}

TEST_F(StateFileTest, ASaveThatFailsAtAnyStepLeavesThePreviousFileByteIdentical) {
    const auto previous = testing::state_v1().dump(3);
    write_file(state_file(), previous);
    // Loading while the file is valid makes sure that the failures below come from the step under
    // test and not from a save without a load.
    load_ok();
    const auto replacement = valid_text();

    struct Case {
        std::string name;
        std::optional<FsStep> fault;
        std::string text;
        std::string_view code;
        std::string_view message;
    };
    // The unreadable row shows that a save reads the file on disk before replacing it. A failed
    // rename shares its code with the other write failures and differs in its message alone.
    const std::vector<Case> cases = {
        {"invalid new text", std::nullopt, "{}", "STATE_FORMAT", kStateStructureMessage},
        // The check and the write run together; the text's verdict still comes first.
        {"invalid new text while the write fails", FsStep::kWrite, "{}", "STATE_FORMAT", kStateStructureMessage},
        {"invalid new text while the rename would fail", FsStep::kRename, "{}", "STATE_FORMAT", kStateStructureMessage},
        {"new text over the limit", std::nullopt, valid_text_of_size(kStateSizeLimit + 1), "STATE_SIZE",
         "State exceeds the size limit."},
        {"file on disk unreadable", FsStep::kRead, replacement, "STATE_READ", "Cannot read application state."},
        {"write fails", FsStep::kWrite, replacement, "STATE_WRITE", "Cannot write application state."},
        {"flush fails", FsStep::kSync, replacement, "STATE_WRITE", "Cannot write application state."},
        {"rename fails", FsStep::kRename, replacement, "STATE_WRITE",
         "Cannot commit application state. Previous data was preserved."},
    };
    for (const auto& c : cases) {
        testing::LogCapture capture;
        // The optional lets a row without a fault run unhindered, and as a local of the loop body
        // it ends the fault before the next row. The fault is set on the folder, which covers both
        // the state file and the temporary file beside it.
        std::optional<ScopedFsFault> armed;
        if (c.fault) armed.emplace(*c.fault, dir.path(), std::errc::io_error);
        auto saved = save_state(storage->state, c.text);
        ASSERT_FALSE(saved.ok()) << c.name;
        expect_error(saved.error(), c.code, c.message);
        EXPECT_EQ(read_file_text(state_file()), previous) << c.name;
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"state-v1.json"}) << c.name;
        // Exactly one record is expected: the warning with the error's code, and no record of a
        // save.
        EXPECT_EQ(capture.records(),
                  std::vector<std::string>{"[tallowbox_desktop][WARN] Local operation failed: " + std::string(c.code)})
            << c.name;
    }
}

// Opening the file on disk and creating the temporary file are the same injectable step, so the
// creation failure is shown on a first save, where nothing is read first.
TEST_F(StateFileTest, ATemporaryFileThatCannotBeCreatedLeavesNothingBehind) {
    load_ok();
    // Set after the load, so that the load itself runs without a fault.
    ScopedFsFault uncreatable(FsStep::kOpen, dir.path(), std::errc::io_error);
    auto saved = save_state(storage->state, valid_text());
    ASSERT_FALSE(saved.ok());
    expect_error(saved.error(), "STATE_WRITE", "Cannot create temporary state file.");
    EXPECT_TRUE(folder_entries(dir.path()).empty());
}

TEST_F(StateFileTest, AnInvalidFileOnDiskIsNeverOverwrittenAndIsReportedFirst) {
    load_ok();
    auto v0 = testing::state_v2();
    v0["schemaVersion"] = 0;
    write_file(state_file(), v0.dump());  // changed behind the application's back
    // Both texts are bad in different ways: this one would give the structure message, the file on
    // disk gives the version message. Getting the latter shows that the file is judged first.
    auto saved = save_state(storage->state, "not json");
    ASSERT_FALSE(saved.ok());
    expect_error(saved.error(), "STATE_FORMAT", kStateVersionMessage);
    EXPECT_EQ(read_file_text(state_file()), v0.dump());
}

TEST_F(StateFileTest, APathWithoutFolderIsRefusedBeforeWriting) {
    storage->state.state_file = "state-v1.json";
    // A bare file name is resolved against the working directory, so the test moves into its own
    // folder. That directory belongs to the whole process, hence it is restored before the first
    // ASSERT that could leave the test early.
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    load_ok();
    auto saved = save_state(storage->state, valid_text());
    std::filesystem::current_path(previous);
    ASSERT_FALSE(saved.ok());
    expect_error(saved.error(), "STATE_PATH", "Invalid application directory.");
    EXPECT_TRUE(folder_entries(dir.path()).empty());
}

TEST_F(StateFileTest, APoisonedLockMakesBothCommandsUnavailable) {
    load_ok();
    // The temporary returned by lock() is gone at the end of the statement, so the commands below
    // meet a poisoned lock and not one still held. Having loaded first, the save cannot be refused
    // for want of a load.
    storage->state.state_lock.lock()->poison();
    expect_error(load_state(storage->state).error(), "STATE_LOCK", "State is unavailable.");
    expect_error(save_state(storage->state, valid_text()).error(), "STATE_LOCK", "State is unavailable.");
    EXPECT_FALSE(std::filesystem::exists(state_file()));
}

}  // namespace
}  // namespace tallowbox
