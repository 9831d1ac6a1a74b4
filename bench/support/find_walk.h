#pragma once
// What `find ROOT` does, inside the benchmark's process: walk the tree without following links or
// reading each entry's status, and list every path on its own line. The baseline of the
// inspection benchmarks, so both sides run in one process.

#include <fts.h>

#include <filesystem>
#include <string>

namespace bench {

// The listing's size in bytes; 0 when the walk failed.
inline std::size_t find_listing(const std::filesystem::path& root) {
    std::string top = root.string();
    char* roots[] = {top.data(), nullptr};
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_NOSTAT | FTS_NOCHDIR, nullptr);
    if (!walk) return 0;
    std::string listing;
    bool failed = false;
    while (FTSENT* entry = fts_read(walk)) {
        if (entry->fts_info == FTS_DP) continue;  // a folder's second visit, after its contents
        if (entry->fts_info == FTS_ERR || entry->fts_info == FTS_DNR) failed = true;
        listing.append(entry->fts_path, entry->fts_pathlen);
        listing.push_back('\n');
    }
    fts_close(walk);
    return failed ? 0 : listing.size();
}

}  // namespace bench
