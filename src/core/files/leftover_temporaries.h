#pragma once
// Temporary files that an atomic replacement or copy (core/files/atomic_write.h, file_steps.h)
// leaves behind when the program is killed between creating and renaming them. Nothing else ever
// removes them: start-up clears them out of this program's own folders, and a step about to
// write into a game folder clears that folder first.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace tallowbox {

// Exactly the temporary names of core/files/new_names.h: ".tallowbox-tmp-" and six ASCII letters
// or digits.
bool is_tallowbox_temporary(std::string_view name);

// Those, or the ".tmp" and six letters or digits that earlier versions gave. Other programs give
// such names too, so they are taken for ours only in this program's own folders.
bool is_atomic_replace_temporary(std::string_view name);

enum class LeftoverKind { kFile, kFolder };

// The plain files (or folders) directly inside each of `folders` whose name `is_ours` takes, last
// changed before `started`, so that one still under way is left alone; never a link. Folders that
// cannot be listed are passed over.
std::vector<std::filesystem::path> leftovers_in(std::span<const std::filesystem::path> folders,
                                                std::filesystem::file_time_type started,
                                                bool (*is_ours)(std::string_view), LeftoverKind kind);

// Removes the regular files with an is_atomic_replace_temporary name directly inside each folder
// of this program's own (not below it) that were last written before `started`, so a replacement
// still under way is left alone. Folders that do not exist and files that cannot be removed are
// passed over. Answers how many went.
std::size_t remove_leftover_temporaries(std::span<const std::filesystem::path> folders,
                                        std::filesystem::file_time_type started);

// The same in folders that the player and other programs write into too (game folders): only
// is_tallowbox_temporary names, last written before `started` (by default, when this program
// started).
std::size_t remove_our_leftover_temporaries(std::span<const std::filesystem::path> folders);
std::size_t remove_our_leftover_temporaries(std::span<const std::filesystem::path> folders,
                                            std::filesystem::file_time_type started);

// remove_our_leftover_temporaries in every folder below each of `roots` at any depth, the roots
// themselves left to the caller's own sweep: for a tree that this program writes into beside
// other programs (a plugin's own configuration folder). A link is never followed, so the walk
// stays inside the tree; a root that is itself a link is not walked at all.
std::size_t remove_our_leftover_temporaries_below(std::span<const std::filesystem::path> roots,
                                                  std::filesystem::file_time_type started);

}  // namespace tallowbox
