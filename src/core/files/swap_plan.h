#pragma once
// Planning a change of a folder as swaps of its entries (core/files/recorded_swap.h): what the change
// brings is staged whole in a private folder on the same file system, and each staged entry takes
// its place by a rename, so whatever else the folder holds, or receives meanwhile, stays where it is.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "core/files/entry_identity.h"
#include "core/files/recorded_swap.h"
#include "core/result.h"

namespace tallowbox {

// Adds the swap of the staged `fresh` into `target`'s name. What holds the name now is kept in
// `holder` until the change ends: a file by a second name made now (a link, or a copy where the drive
// makes no links), so the new one goes in by one step and the name is never empty, and a change put
// back takes it out by removal where nothing held the name; a folder (or a file where a folder
// stands, or the other way round) by a rename aside at the swap. Each is named by its identity, so a
// put-back takes out of the name only what the change put there, and the swap takes out only the one
// named now (a caller that read it earlier names it as read instead).
Result<void, std::error_code> plan_swap(std::vector<RecordedSwap>& swaps, const std::filesystem::path& fresh,
                                        const std::filesystem::path& target, const std::filesystem::path& holder);

// Whether a staged folder, by its path relative to the staged tree, takes its place whole even
// where a folder of the same name stands.
using TakesPlaceWhole = std::function<bool(const std::filesystem::path& relative)>;

// Adds the swaps that lay the staged tree `staged` over `live`: into a folder both have (a folder
// itself, not a link to one) entry by entry at any depth, unless `whole` names it; every other staged
// entry takes its place whole.
Result<void, std::error_code> plan_overlay(std::vector<RecordedSwap>& swaps, const std::filesystem::path& staged,
                                           const std::filesystem::path& live, const std::filesystem::path& holder,
                                           const TakesPlaceWhole& whole = {});

// The files of the live folder a change read to make what it brings, each by its identity when it
// held what was read (none: nothing stood there).
using ReadFiles = std::map<std::filesystem::path, std::optional<EntryIdentity>>;

// Has each planned swap of a file the change read take out only the one it read, so another
// program's save since is never replaced (core/files/recorded_swap.h: changed_meanwhile).
void expect_as_read(std::vector<RecordedSwap>& swaps, const ReadFiles& read);

// A folder itself, not a link to one.
bool is_own_folder(const std::filesystem::path& path);

}  // namespace tallowbox
