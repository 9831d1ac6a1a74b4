/*
 * Tests that installing a mod folder or applying a pack refuses a bad source with an exact error
 * and leaves the player's files as they were. A table of cases drives one loop. Each case gets a
 * fresh world on disk, has its source folders written there, and runs one of the two commands. The
 * loop then compares the error code and message, and a snapshot of the written folders taken
 * before the command with one taken after it. The order matters: the source files must exist
 * before the first snapshot, so that a difference can only come from the command.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/pack_apply.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::contents_at;
using tallowbox::testing::write_file;

// A player's world before a refused install: Dark installed and enabled, one earlier backup of it.
struct RefusalWorld : tallowbox::testing::KenshiWorld {
    // Only a path at this point. The folder comes into being when a pack case writes files whose
    // parent is "pack" or "pack/mods".
    fs::path pack = dir / "pack";

    // The load orders and the backup are written either way. With false, mods.cfg still lists
    // Dark.mod but no Dark folder stands in the game's mods folder.
    explicit RefusalWorld(bool dark_installed) {
        write_file(game / "data" / "mods.cfg", "Dark.mod\n");
        write_file(profiles / "p1" / "mods.cfg", "Dark.mod\n");
        // The contents differ on purpose, "older" here and "old" in the installed copy, so a
        // command that swapped or restored one over the other would change the snapshot.
        write_file(backups / "p1" / "20261201T000000Z" / "mods" / "Dark" / "Dark.mod", "older");
        if (dark_installed) write_file(game / "mods" / "Dark" / "Dark.mod", "old");
    }

    // Everything an install may write, file by file with contents: the game folder (its mods
    // folder and data/mods.cfg), the profiles and the backups with the change records beside them.
    std::map<std::string, std::string> everything_written() const {
        // Keys start with the folder's own name, so files with the same relative path in two of
        // the folders keep separate entries instead of one overwriting the other.
        std::map<std::string, std::string> all;
        for (const auto& folder : {game, profiles, backups}) {
            for (auto& [name, content] : contents_at(folder)) {
                all[(folder.filename() / name).string()] = std::move(content);
            }
        }
        return all;
    }
};

// The command's error, or none when it succeeded.
template <typename T>
std::optional<CommandError> refusal_of(const Result<T>& answer) {
    // Dropping the success value gives both commands the same return type here, whatever their T
    // is, which lets the test choose between them in one conditional expression.
    if (answer) return std::nullopt;
    return answer.error();
}

enum class Command { kInstall, kPackApply };

// A mod folder of the source: the folder it stands in, relative to the fixture folder, its name and
// its module files.
struct SourceFolder {
    // May be nested, as "pack/mods" is, which lets one pack hold two folders of the same name.
    std::string parent;
    std::string name;
    std::vector<std::string> modules;
};

// One row of the table. The flag for Dark comes last and has a default, so a row names it only
// when Dark must be absent.
struct Refusal {
    std::string what;
    Command command;  // an install takes the first folder, a pack apply the pack
    std::vector<SourceFolder> folders;
    std::string code;
    std::string message;  // <dir>: the fixture folder
    bool dark_installed = true;
};

const std::string kNotUtf8 =
    " is not UTF-8 text, so Tallowbox cannot install it under its own name. Rename the folder, then try again.";
// The path before this ending keeps its padding, so " .tallowbox-old-AAAAAA-0" is shown with its
// leading space although the prefix only matches once that space is dropped.
const std::string kPrivate =
    " starts with \".tallowbox-\", as the working folders Tallowbox keeps in the Kenshi mods folder do. Rename the "
    "folder, then try again.";
// The file on disk is " #Dark.mod". This message shows the name without the space, since the #
// only leads after trimming.
const std::string kHashModule =
    "'#Dark.mod' starts with #, which makes a comment line of a load order. Rename the module file, then try again.";
// The load order drops what a module's name starts with here, and would list one no file is named.
std::string padded_module(const std::string& name) {
    // Unlike the # message, this one quotes the name with its padding.
    return "'" + name +
           "' starts with white space or a byte-order mark, which a load order drops, so it would name no file. "
           "Rename the module file, then try again.";
}

// A hostile source is refused before the first write: not a folder made, not a file touched, in
// the mods folder, the profile, the backups or the change records.
TEST(KenshiModSourceRefusal, AHostileSourceIsRefusedBeforeAnythingIsWritten) {
    // Some rows also fix which check wins: "Dark\xfe" and "Dark\xff" look alike once replaced, yet
    // the expected error is the UTF-8 one, not the one for duplicates. The byte-order mark is a
    // separate literal because a hex escape takes in every hex digit after it, and the D and a of
    // "Dark" are hex digits.
    const Refusal refusals[] = {
        {"a module whose name starts with # after a space",
         Command::kInstall,
         {{"downloads", "Dark", {"Dark.mod", " #Dark.mod"}}},
         "MOD_MODULE_INVALID",
         kHashModule},
        {"a module whose name starts with a space",
         Command::kInstall,
         {{"downloads", "Spacey", {" Spacey.mod"}}},
         "MOD_MODULE_INVALID",
         padded_module(" Spacey.mod"),
         false},
        {"a module whose name starts with a byte-order mark",
         Command::kInstall,
         {{"downloads",
           "Dark",
           {"\xEF\xBB\xBF"
            "Dark.mod"}}},
         "MOD_MODULE_INVALID",
         padded_module("\xEF\xBB\xBF"
                       "Dark.mod")},
        {"a folder name that is not UTF-8",
         Command::kInstall,
         {{"downloads", "Dark\xff", {"Dark.mod"}}},
         "MOD_SOURCE_INVALID",
         "The name of the mod folder <dir>/downloads/Dark\uFFFD" + kNotUtf8},
        {"a folder named like the program's own",
         Command::kInstall,
         {{"downloads", ".tallowbox-new-AAAAAA-0", {"Dark.mod"}}},
         "MOD_SOURCE_INVALID",
         "The name of the mod folder <dir>/downloads/.tallowbox-new-AAAAAA-0" + kPrivate},
        {"a folder named like the program's own once trimmed",
         Command::kInstall,
         {{"downloads", " .tallowbox-old-AAAAAA-0", {"Dark.mod"}}},
         "MOD_SOURCE_INVALID",
         "The name of the mod folder <dir>/downloads/ .tallowbox-old-AAAAAA-0" + kPrivate},
        {"a pack with Dark twice, Dark installed",
         Command::kPackApply,
         {{"pack", "Dark", {"Dark.mod"}}, {"pack/mods", "Dark", {"Dark.mod"}}},
         "PACK_SOURCE_INVALID",
         "That pack holds two mod folders named Dark: <dir>/pack/Dark and <dir>/pack/mods/Dark. Keep one of them in "
         "the pack, then try again."},
        {"a pack with Dark twice, Dark not installed",
         Command::kPackApply,
         {{"pack", "Dark", {"Dark.mod"}}, {"pack/mods", "Dark", {"Dark.mod"}}},
         "PACK_SOURCE_INVALID",
         "That pack holds two mod folders named Dark: <dir>/pack/Dark and <dir>/pack/mods/Dark. Keep one of them in "
         "the pack, then try again.",
         false},
        {"a pack with Dark and dark",
         Command::kPackApply,
         {{"pack", "Dark", {"Dark.mod"}}, {"pack/mods", "dark", {"dark.mod"}}},
         "PACK_SOURCE_INVALID",
         "That pack holds two mod folders named Dark and dark, which differ only in letter case, so the game could "
         "load either: <dir>/pack/Dark and <dir>/pack/mods/dark. Keep one of them in the pack, then try again."},
        {"a pack with Dark and ' Dark '",
         Command::kPackApply,
         {{"pack", "Dark", {"Dark.mod"}}, {"pack/mods", " Dark ", {"Dark.mod"}}},
         "PACK_SOURCE_INVALID",
         // Sorted by their names as they are, the padded one first; both install as Dark.
         "That pack holds two mod folders named Dark: <dir>/pack/mods/ Dark  and <dir>/pack/Dark. Keep one of them "
         "in the pack, then try again."},
        {"a pack with two folders alike once their bad bytes are replaced",
         Command::kPackApply,
         {{"pack", "Dark\xfe", {"Dark.mod"}}, {"pack/mods", "Dark\xff", {"Dark.mod"}}},
         "MOD_SOURCE_INVALID",
         "The name of the mod folder <dir>/pack/Dark\uFFFD" + kNotUtf8},
        {"a pack with one folder name that is not UTF-8",
         Command::kPackApply,
         {{"pack", "Alpha", {"Alpha.mod"}}, {"pack", "Zed\x80", {"Zed.mod"}}},
         "MOD_SOURCE_INVALID",
         "The name of the mod folder <dir>/pack/Zed\uFFFD" + kNotUtf8},
        {"a pack with a folder named like the program's own",
         Command::kPackApply,
         {{"pack", "Alpha", {"Alpha.mod"}}, {"pack", ".tallowbox-new-AAAAAA-0", {"Dark.mod"}}},
         "MOD_SOURCE_INVALID",
         "The name of the mod folder <dir>/pack/.tallowbox-new-AAAAAA-0" + kPrivate},
        {"a pack with a module whose name starts with # after a space",
         Command::kPackApply,
         {{"pack", "Alpha", {"Alpha.mod"}}, {"pack", "Dark", {"Dark.mod", " #Dark.mod"}}},
         "MOD_MODULE_INVALID",
         kHashModule},
        {"a pack with a module whose name starts with a no-break space",
         Command::kPackApply,
         {{"pack", "Alpha", {"Alpha.mod"}}, {"pack", "Spacey", {"\u00A0Spacey.mod"}}},
         "MOD_MODULE_INVALID",
         padded_module("\u00A0Spacey.mod")},
    };
    for (const auto& r : refusals) {
        RefusalWorld w(r.dark_installed);
        for (const auto& folder : r.folders) {
            for (const auto& module : folder.modules) write_file(w.dir / folder.parent / folder.name / module, "");
        }
        // An install is pointed at the mod folder itself, a pack apply at the folder that holds
        // several.
        const auto source = r.command == Command::kInstall ? w.dir / r.folders.front().parent / r.folders.front().name
                                                           : w.pack;
        const auto before = w.everything_written();
        const auto answer = r.command == Command::kInstall
                                ? refusal_of(install_kenshi_mod_folder(w.profiles, w.backups, "p1", w.game, source))
                                : refusal_of(apply_kenshi_pack_folder(w.profiles, w.backups, "p1", w.game, source));
        EXPECT_TRUE(answer) << r.what << ": installed";
        // Without an error there is nothing to dereference. The failure is already recorded, and
        // the remaining rows still run.
        if (!answer) continue;
        std::string message = r.message;
        // Replaces each placeholder, as the duplicate messages hold two; 5 is the length of
        // "<dir>". The search restarts at the beginning, so it ends only if the fixture's path
        // does not contain "<dir>" itself.
        for (auto at = message.find("<dir>"); at != std::string::npos; at = message.find("<dir>")) {
            message.replace(at, 5, w.dir.path().string());
        }
        EXPECT_EQ(answer->code, r.code) << r.what;
        EXPECT_EQ(answer->message, message) << r.what;
        // Comparing whole maps catches an added, missing or altered file alike.
        EXPECT_EQ(w.everything_written(), before) << r.what;
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
