/*
 * Makes the ids of one listing distinct in two passes: the first counts how many folders and loose
 * files hold each slug, the second gathers the records that must give theirs up, and mark then
 * rewrites those ids.
 */
#include "valheim/packs/plugin_ids.h"

#include <map>
#include <set>
#include <string>

#include "core/hashing.h"

namespace tallowbox::valheim {
namespace {

constexpr std::size_t kMarkDigits = 8;
constexpr std::size_t kDigestDigits = 64;

bool is_loose(const PackMod& mod) { return mod.file_name.has_value(); }

const std::string& own_name(const PackMod& mod) { return is_loose(mod) ? *mod.file_name : mod.folder_name; }

struct SlugHolders {
    int folders = 0;
    int files = 0;
};

bool prefixes_distinct(const std::vector<std::string>& digests, std::size_t width) {
    std::set<std::string_view> prefixes;
    for (const auto& digest : digests) {
        if (!prefixes.insert(std::string_view(digest).substr(0, width)).second) return false;
    }
    return true;
}

// The records of one shared slug: each marked by its own name's digest, as short as keeps them apart.
void mark(const std::string& slug, const std::vector<PackMod*>& group) {
    std::vector<std::string> digests;
    digests.reserve(group.size());
    for (const PackMod* mod : group) digests.push_back(sha256_hex(own_name(*mod)));
    // The width doubles from 8 through 16 and 32 up to 64, the full digest, and one width serves
    // the whole group.
    std::size_t width = kMarkDigits;
    while (width < kDigestDigits && !prefixes_distinct(digests, width)) width *= 2;
    for (std::size_t i = 0; i < group.size(); ++i) group[i]->id = slug + "_" + digests[i].substr(0, width);
}

}  // namespace

void make_plugin_ids_distinct(std::vector<PackMod>& mods) {
    std::map<std::string, SlugHolders> holders;
    for (const auto& mod : mods) {
        auto& slug = holders[mod.id];
        ++(is_loose(mod) ? slug.files : slug.folders);
    }
    // Holds pointers into `mods`, so the vector must not grow or shrink before mark has run. Ids
    // change only after this loop, since `holders` is looked up by the old ones.
    std::map<std::string, std::vector<PackMod*>> shared;
    for (auto& mod : mods) {
        const auto& slug = holders[mod.id];
        // With one folder and one loose file on a slug, the file sees 1 + 1 > 1 and is marked,
        // while the folder sees 1 and keeps it.
        if (is_loose(mod) ? slug.folders + slug.files > 1 : slug.folders > 1) shared[mod.id].push_back(&mod);
    }
    for (const auto& [slug, group] : shared) mark(slug, group);
}

}  // namespace tallowbox::valheim
