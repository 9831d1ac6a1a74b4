#pragma once
// The walks every recorded change is put through, alike for each: every kind of file step failing as
// a failing disk makes it fail, from each of its occurrences on; and a kill before each step from the
// change's record on, then, wherever that leaves a record no point before left, a kill before each
// step of the settling that follows. Each ends with what the player sees wholly as before the change
// or wholly as after it, and the answer says which.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "core/files/fs_error.h"
#include "support/file_step_kills.h"
#include "support/loop_drive.h"

namespace tallowbox::testing {

using Contents = std::map<std::string, std::string>;

// One change, in a world of its own that a walk puts back before each run.
struct WalkedChange {
    std::string what;
    // Every file step of the change and of its settling lies below it; the walk keeps it to put back.
    std::filesystem::path scope;
    // The change: "ok", or the answer's code and message.
    std::function<std::string()> run;
    // What the next start does with what a kill or a failure left.
    std::function<void()> start_up;
    // What the player sees of the change, and whatever a change left beside it that it should not
    // have: compared whole, before and after.
    std::function<Contents()> state;
    // Whether an answer says the change could not be put back yet, for the next start to do.
    std::function<bool(const std::string& answer)> left_for_a_start;
    // The step that puts the change's record in place, from which on a kill leaves a start to settle
    // it.
    std::function<bool(FsStep step, const std::filesystem::path& path)> record_written;
    // Whether a record is left for a start to settle.
    std::function<bool()> record_left;
    // Where the change keeps its record under a name of its own rather than a private one (a journal
    // beside what it names), as `state` names it: it waits as the private names do.
    std::string record_name = {};
    // Where set, the form of the record a kill leaves, alike from run to run (a record that names what
    // it made by identity differs in every run, and so does what each point leaves): the settling is
    // then walked once for each form, from the point of that form whose start takes the most steps.
    std::function<std::string()> record_form = {};
    // Whether the change tidies up before it answers, so that where the disk fails to remove what it
    // set aside, or to wait for that removal, any answer may leave that and its record under their
    // private names, for the next command or start to take. The player sees `after` or `before` all
    // the same.
    bool private_names_may_wait = false;
    // What a kill left that the settling's steps depend on: two points that leave the same have the
    // same settling to walk. None: everything under the scope, its private names' random parts alike
    // (with_private_names_alike); a record that names what it holds by identities, which differ from
    // run to run, needs one that leaves them out. (record_form, where set, decides instead.)
    std::function<Contents()> left_to_settle = {};
};

// Whether an answer says the change was made but may not be on the disk yet.
bool says_it_stands(const std::string& answer);

// Each of `steps` failing with each of `errors` from its first occurrence under the scope on, then its
// second, and so on, until the change runs to the end (an ok answer that leaves no record). An ok answer
// leaves `after`; one that says the change stands leaves `after` as the player sees it, and its record
// (with what it set aside, under private names) until the disk holds it; the start after either leaves
// `after`. One that says a start must put it back leaves `before` once a start has run; any other
// failure leaves `before` at once. Where private names may wait (WalkedChange::private_names_may_wait),
// an answer leaves what the player sees so, and the start after it leaves the rest so too.
void walk_failing_disk(const WalkedChange& change, const KeptFolder& start, const Contents& before,
                       const Contents& after, std::span<const FsStep> steps, std::span<const std::errc> errors);

// The change killed before each of its steps from its record's write on; where that leaves a record
// unlike any point before (its private names' random parts aside, or as left_to_settle tells; or, where
// the change tells the
// record's form, at the point of each form whose start takes the most steps), the start's settling
// killed before each of its own steps in turn; then a start that settles it. Each ends with `before`
// or `after`. Answers how many settlings were walked.
int walk_killed_twice(const WalkedChange& change, const KeptFolder& start, const Contents& before,
                      const Contents& after);

// What stands under `folder`, each private name's random part put as "T": two points that leave the
// same have the same settling to walk.
Contents with_private_names_alike(const std::filesystem::path& folder);

// The drives a walk runs on: the test folder's own (ext4 here), and exFAT and NTFS as Linux mounts
// them, through FUSE, which make no exchanges (exFAT no links either).
enum class WalkDrive { kTestFolder, kExfat, kNtfs };
std::string drive_name(WalkDrive drive);

// The drive a walk's world goes on, mounted in `folder`: none for the test folder's own; else one whose
// unavailable() says why a test must skip.
std::unique_ptr<LoopDrive> mount_walk_drive(WalkDrive drive, const std::filesystem::path& folder, int megabytes = 64);

}  // namespace tallowbox::testing
