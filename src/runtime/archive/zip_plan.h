#pragma once
// What an archive will write, read from its central directory before anything is written: the
// folders, each named once, and the files, each with the entries that write it in archive order
// (a later entry of the same name replaces an earlier one). Files are independent of each other,
// so they can be written on several threads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <zip.h>

namespace tallowbox::runtime {

struct ZipPlannedEntry {
    zip_uint64_t index = 0;
    std::uint64_t declared_size = 0;
};

struct ZipFileJob {
    std::string relative;                  // under the destination, "/"-separated
    std::vector<ZipPlannedEntry> entries;  // in archive order
};

struct ZipPlan {
    std::vector<std::string> folders;  // sorted, each once; "" is the destination itself
    std::vector<ZipFileJob> files;     // in the order of each file's first entry
};

// None when an entry cannot be read (see open_zip_entry). Entries whose names could leave the
// destination are left out (zip_entry_name.h).
std::optional<ZipPlan> plan_zip_extraction(zip_t* archive, zip_int64_t count);

}  // namespace tallowbox::runtime
