#pragma once
// A second copy of a folder tree that costs no room for file contents: what a whole-folder
// replacement starts from when most of the old content stays.

#include <filesystem>
#include <functional>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// Whether the mirror leaves out an entry (a folder with everything under it), by its path relative
// to the source.
using MirrorSkip = std::function<bool(const std::filesystem::path& relative)>;

// Makes `target` (with its parents) hold the tree under `source`: folders made anew, each plain
// file given a second name (a hard link; copied where the file system refuses one), each symbolic
// link made again as the same link, never followed. Other kinds of file are left out. The two
// trees share their files, so whoever writes into the mirror must replace a file (a new file
// renamed over it), never write into one, or the source changes with it. A copied file is written
// under its own name: `target` is a new folder, renamed into place whole later. The first failure
// ends the mirror, which the caller then removes.
Result<void, std::error_code> mirror_tree(const std::filesystem::path& source, const std::filesystem::path& target,
                                          const MirrorSkip& skip = {});

}  // namespace tallowbox
