/*
 * Looks in a folder for a change's entries by the last part of their recorded names, strongest
 * evidence first: recorded identity, then a name carrying the change's id, then a whole copy
 * compared by content. The costly comparison runs only when the first two found nothing.
 */
#include "core/files/own_entries.h"

#include <string>

#include "core/files/file_steps.h"
#include "core/files/private_names.h"

namespace tallowbox {

OwnEntriesFound own_entries_in(const std::filesystem::path& folder, std::span<const OwnEntry> own,
                               std::string_view change_id) {
    auto found = OwnEntriesFound::kNone;
    for (const auto& entry : own) {
        if (entry.name.empty()) continue;
        const auto path = folder / entry.name.filename();
        if (entry.id) {
            auto itself = *entry.id;
            // Without its copy details the identity can match only the entry itself, which lets a
            // match answer kThis.
            itself.in_copies.reset();
            auto held = holds_recorded(path, itself);
            if (held && *held) return OwnEntriesFound::kThis;
        }
        if (carries_change_id(entry.name.filename().native(), change_id) && stands_at(path)) {
            // Noted, not returned: a later entry may still match by identity and give the stronger
            // answer.
            found = OwnEntriesFound::kThisOrACopy;
        }
    }
    if (found != OwnEntriesFound::kNone) return found;
    // Last, as it reads every byte: a whole copy of one.
    for (const auto& entry : own) {
        if (entry.name.empty() || !entry.id || !entry.id->in_copies) continue;
        auto copied = holds_recorded(folder / entry.name.filename(), *entry.id);
        if (copied && *copied) return OwnEntriesFound::kThisOrACopy;
    }
    return OwnEntriesFound::kNone;
}

bool carries_change_id(std::string_view name, std::string_view change_id) {
    if (change_id.empty() || !is_private_name(name)) return false;
    const std::string part = "-" + std::string(change_id);
    for (auto at = name.find(part); at != std::string_view::npos; at = name.find(part, at + 1)) {
        const auto end = at + part.size();
        // The id must fill its part: with id "ab1", ".tallowbox-x-ab1-2" matches but
        // ".tallowbox-x-ab12" does not, and the search goes on one character further.
        if (end == name.size() || name[end] == '-') return true;
    }
    return false;
}

}  // namespace tallowbox
