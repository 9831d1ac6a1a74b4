#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/files/fs_error.h"
#include "core/hashing.h"
#include "support/change_walks.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"
#include "valheim/config/config_save.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using testing::WalkDrive;

const std::string kEarlierSave = "[General]\nEnabled = earlier\n";
const std::string kOnDisk = "[General]\nEnabled = old\n";
const std::string kEdited = "[General]\nEnabled = new\n";
// The answer where the file is replaced and its old text kept, but the disk may not hold them yet.
constexpr std::string_view kNotSureOnDisk = "could not make sure both are stored on the disk";
// Runs of a failing step, beyond which a save that never reaches its end is a fault of its own.
constexpr int kMostRuns = 100;

// A profile's configuration file a.cfg on a drive of the walk, and where a case asks, the previous copy
// an earlier save kept.
class SavedConfig {
public:
    explicit SavedConfig(WalkDrive drive) : drive_(testing::mount_walk_drive(drive, dir_ / "drive")) {}

    // Empty when the drive is there; else why not.
    std::string unavailable() const { return drive_ ? drive_->unavailable() : std::string(); }
    fs::path root() const { return drive_ ? drive_->root() / "world" : dir_ / "world"; }
    fs::path config() const { return root() / "profiles/p1/BepInEx/config"; }

    void start_with(bool earlier_kept) const {
        fs::remove_all(root());
        testing::write_file(config() / "a.cfg", kOnDisk);
        if (earlier_kept) testing::write_file(config() / "a.cfg.previous", kEarlierSave);
    }

    // The editor's save of the whole text, over the file as it loaded it: "ok", or the code and message.
    std::string save() const {
        const ConfigSaveRequest request{"a.cfg", sha256_hex(kOnDisk), "text", kEdited, std::nullopt};
        auto saved = save_plugin_config_file(root() / "profiles", "p1", request, false);
        return saved ? std::string("ok") : std::string(saved.error().code) + ": " + saved.error().message;
    }

    std::optional<std::string> text_of(const std::string& name) const {
        if (!fs::exists(config() / name)) return std::nullopt;
        return testing::read_file_text(config() / name);
    }

private:
    testing::TempDir dir_;
    std::unique_ptr<testing::LoopDrive> drive_;
};

// The editor's save of a configuration file, each file step of it failing as a failing disk makes it
// fail, from each of its steps of that kind on, reads and syncs included, with and without a previous
// copy an earlier save kept: on the test folder's drive every kind, a full disk and EIO; on exFAT and
// NTFS the kinds whose form the drive changes (what a file is told by, read from its bytes; the old
// file kept by a copy on exFAT, by a link on NTFS; renames in place of an exchange), EIO. An ok answer,
// or one that says the disk may not hold it yet, leaves the new text in the file and the old one as its
// previous copy; any other answer leaves the old text in the file, and as its previous copy the earlier
// one, or what the kept name holds between the save's two renames. Nothing else is left beside them.
// A restore is not walked apart: it writes through the same replace after reads that change nothing
// (the file, and for the pack's defaults the pack's copy). A kill at each step of the replace, the only
// one of the save that writes, is walked by core's test of it on each drive.
TEST(ConfigSaveOnAFailingDisk, EachStepFailingLeavesTheFileOldOrNewWholeAndTheAnswerSaysWhich) {
    const FsStep every_kind[] = {FsStep::kOpen,          FsStep::kRead,      FsStep::kWrite,      FsStep::kSync,
                                 FsStep::kRename,        FsStep::kCreateDir, FsStep::kList,       FsStep::kRemove,
                                 FsStep::kCopy,          FsStep::kLink,      FsStep::kSyncFolder, FsStep::kSyncDrive,
                                 FsStep::kStartWriteBack};
    const FsStep on_exfat[] = {FsStep::kOpen, FsStep::kRead,   FsStep::kLink,       FsStep::kCopy,
                               FsStep::kSync, FsStep::kRename, FsStep::kSyncFolder, FsStep::kSyncDrive};
    const FsStep on_ntfs[] = {FsStep::kOpen,   FsStep::kRead, FsStep::kLink,
                              FsStep::kRename, FsStep::kSync, FsStep::kSyncFolder};
    const std::errc full_or_failing[] = {std::errc::no_space_on_device, std::errc::io_error};
    const std::errc failing[] = {std::errc::io_error};
    const struct {
        WalkDrive drive;
        std::span<const FsStep> steps;
        std::span<const std::errc> errors;
        // What the kept name holds between the two renames: the old file kept where the drive cannot
        // exchange, else the new text, not yet traded in.
        std::string between;
    } drives[] = {{WalkDrive::kTestFolder, every_kind, full_or_failing, kEdited},
                  {WalkDrive::kExfat, on_exfat, failing, kOnDisk},
                  {WalkDrive::kNtfs, on_ntfs, failing, kOnDisk}};
    for (const auto& d : drives) {
        const SavedConfig c(d.drive);
        if (!c.unavailable().empty()) GTEST_SKIP() << c.unavailable();
        for (const bool earlier_kept : {true, false}) {
            const auto earlier = earlier_kept ? std::optional(kEarlierSave) : std::nullopt;
            for (const auto step : d.steps) {
                for (const auto error : d.errors) {
                    int runs = 0;
                    for (; runs < kMostRuns; ++runs) {
                        const auto what = testing::drive_name(d.drive) +
                                          (earlier_kept ? ", an earlier previous copy" : ", no previous copy") +
                                          ", step " + std::to_string(static_cast<int>(step)) + " failing (" +
                                          std::make_error_code(error).message() + ") after " + std::to_string(runs);
                        c.start_with(earlier_kept);
                        std::string answer;
                        {
                            const ScopedFsFault fault(step, c.root(), error, runs);
                            answer = c.save();
                        }
                        const auto held = c.text_of("a.cfg");
                        const auto kept = c.text_of("a.cfg.previous");
                        const auto names = testing::names_in(c.config());
                        if (answer == "ok" || answer.find(kNotSureOnDisk) != std::string::npos) {
                            EXPECT_EQ(held, kEdited) << what << ": " << answer;
                            EXPECT_EQ(kept, kOnDisk) << what << ": " << answer;
                            EXPECT_EQ(names, (std::vector<std::string>{"a.cfg", "a.cfg.previous"})) << what;
                            if (answer == "ok") break;
                            continue;
                        }
                        EXPECT_EQ(held, kOnDisk) << what << ": " << answer;
                        EXPECT_TRUE(kept == earlier || kept == d.between)
                            << what << ": " << answer << ": " << kept.value_or("(none)");
                        const auto left = kept ? std::vector<std::string>{"a.cfg", "a.cfg.previous"}
                                               : std::vector<std::string>{"a.cfg"};
                        EXPECT_EQ(names, left) << what;
                    }
                    EXPECT_LT(runs, kMostRuns) << testing::drive_name(d.drive) << ", step " << static_cast<int>(step);
                    if (HasFailure()) return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tallowbox::valheim
