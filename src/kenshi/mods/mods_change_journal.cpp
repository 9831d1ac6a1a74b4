#include "kenshi/mods/mods_change_journal.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/files/atomic_write.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/files/record_fields.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// The header line, then the fields (core/files/record_fields.h).
constexpr std::string_view kJournalHeader = "tallowbox mods change, by lasting identity\n";
// The record of the version before: the same fields, but identities of device and inode alone, and
// the mods folder's as two numbers.
constexpr std::string_view kByNumberHeader = "tallowbox mods change, by identity\n";
// The record of the version before that: no identities, and each mod's private names made from the
// token.
constexpr std::string_view kByNameHeader = "tallowbox mods change\n";
constexpr std::uint64_t kJournalLimit = 1024 * 1024;
constexpr std::array<std::string_view, 3> kJournalPhaseNames = {"stage", "swap", "done"};

std::string private_name(std::string_view kind, const std::string& token, std::size_t index) {
    return ".tallowbox-" + std::string(kind) + "-" + token + "-" + std::to_string(index);
}

// One name in its folder, so no record can send a removal elsewhere.
bool one_name(const fs::path& name) {
    const auto& text = name.native();
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

bool plain_absolute(const fs::path& path) {
    return path.is_absolute() &&
           std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == "." || part == ".."; });
}

bool sound_mod(const ChangedMod& mod) {
    const auto& folder = mod.folder;
    bool sound = folder.form == RecordedSwap::Form::kFolder && one_name(folder.target) && one_name(folder.fresh) &&
                 (folder.kept.empty() || one_name(folder.kept));
    if (mod.backup) {
        const auto& backup = *mod.backup;
        sound = sound && backup.form == RecordedSwap::Form::kFolder && plain_absolute(backup.target) &&
                plain_absolute(backup.fresh) && backup.kept.empty();
    }
    return sound;
}

// The profile's file and its private names beside it.
bool sound_profile(const RecordedSwap& profile) {
    auto beside = [&](const fs::path& name) {
        return name.empty() || (name.parent_path() == profile.target.parent_path() && one_name(name.filename()));
    };
    return profile.form == RecordedSwap::Form::kFile && plain_absolute(profile.target) && beside(profile.fresh) &&
           beside(profile.kept);
}

bool sound(const ModsChangeJournal& journal) {
    return one_name(journal.token) && plain_absolute(journal.mods_folder) &&
           (!journal.profile || sound_profile(*journal.profile)) && std::ranges::all_of(journal.mods, sound_mod) &&
           (!journal.made_folder || plain_absolute(*journal.made_folder)) &&
           std::ranges::all_of(journal.leftovers, [](const std::string& name) { return one_name(name); });
}

// How the mods folder's identity is written: one field, or its device and inode as two numbers (the
// versions before).
enum class FolderIdentityFields { kOne, kTwoNumbers };

// The fields every version begins with: the phase, the token and where the mods folder was, with
// its identity.
ModsChangeJournal read_head(RecordFieldReader& in, FolderIdentityFields fields) {
    ModsChangeJournal journal;
    journal.phase = static_cast<ModsChangePhase>(in.named(kJournalPhaseNames));
    journal.token = in.next();
    journal.mods_folder = in.path();
    if (fields == FolderIdentityFields::kOne) {
        auto id = in.id();
        if (!id) in.good = false;
        // The version before named a mods folder it took over from a replace's record by its tree where
        // numbers do not last, which the change's own removals then alter: it is a folder the change
        // works in, named by where it is.
        if (id && id->kind == IdentityKind::kContent) {
            id->kind = IdentityKind::kPlace;
            id->fingerprint.clear();
            id->in_copies.reset();
        }
        journal.mods_folder_id = id.value_or(EntryIdentity{});
    } else {
        journal.mods_folder_id.node.device = static_cast<dev_t>(in.number());
        journal.mods_folder_id.node.inode = static_cast<ino_t>(in.number());
    }
    return journal;
}

std::optional<ModsChangeJournal> read_by_identity(RecordFieldReader& in, FolderIdentityFields fields) {
    auto journal = read_head(in, fields);
    if (auto made = in.path(); !made.empty()) journal.made_folder = std::move(made);
    const auto leftovers = in.number();
    for (std::uint64_t i = 0; in.good && i < leftovers; ++i) journal.leftovers.emplace_back(in.next());
    if (in.flag()) journal.profile = in.swap();
    const auto count = in.number();
    for (std::uint64_t i = 0; in.good && i < count; ++i) {
        ChangedMod mod{in.swap(), std::nullopt};
        if (in.flag()) mod.backup = in.swap();
        journal.mods.push_back(std::move(mod));
    }
    if (!in.good || !in.rest.empty()) return std::nullopt;
    return journal;
}

// The version before named the profile's new and kept files and each mod's backup stamp folder,
// and made each mod's private names from the token: a copy under "new" until it took the mod's name,
// the player's folder under "old" while set aside, and the copy under "out" once taken out again.
std::optional<ModsChangeJournal> read_by_name(RecordFieldReader& in) {
    auto journal = read_head(in, FolderIdentityFields::kTwoNumbers);
    if (in.flag()) {
        const auto path = in.path();
        const bool had_file = in.flag();
        const std::string new_name(in.next());
        const std::string kept_name(in.next());
        const bool settled = in.flag();
        if (!settled && !new_name.empty()) {
            RecordedSwap profile{RecordedSwap::Form::kFile,
                                 path,
                                 path.parent_path() / new_name,
                                 std::nullopt,
                                 kept_name.empty() ? fs::path() : path.parent_path() / kept_name,
                                 std::nullopt,
                                 true};
            // Its old file was not kept yet, so its new one was never renamed in: only its new file goes.
            if (had_file && kept_name.empty()) profile.by_name = false;
            journal.profile = std::move(profile);
        }
    }
    const auto count = in.number();
    for (std::uint64_t i = 0; in.good && i < count; ++i) {
        const std::string name(in.next());
        const bool replaced = in.flag();
        const fs::path stamp = in.path();
        ChangedMod mod{{RecordedSwap::Form::kFolder, name, staging_name(journal.token, i), std::nullopt,
                        replaced ? aside_name(journal.token, i) : std::string(), std::nullopt, true},
                       std::nullopt};
        if (!stamp.empty()) {
            // Named once published: the folder under that stamp is its own.
            mod.backup = RecordedSwap{RecordedSwap::Form::kFolder,
                                      stamp,
                                      stamp.parent_path() / private_name("out", journal.token, i),
                                      known_identity(stamp),
                                      {},
                                      std::nullopt,
                                      false};
        }
        journal.leftovers.push_back(private_name("out", journal.token, i));
        journal.mods.push_back(std::move(mod));
    }
    if (!in.good || !in.rest.empty()) return std::nullopt;
    return journal;
}

// Identities of the number alone, as the version before recorded them, bounded by when the record
// was last written (core/files/entry_identity.h).
void bound_births_by_record(ModsChangeJournal& journal, const fs::path& file) {
    auto bound = [&](RecordedSwap& swap) {
        bound_birth_by_record(swap.fresh_id, file);
        bound_birth_by_record(swap.kept_id, file);
    };
    std::optional<EntryIdentity> mods_folder = journal.mods_folder_id;
    bound_birth_by_record(mods_folder, file);
    journal.mods_folder_id = *mods_folder;
    if (journal.profile) bound(*journal.profile);
    for (auto& mod : journal.mods) {
        bound(mod.folder);
        if (mod.backup) bound(*mod.backup);
    }
}

struct RecordForm {
    std::string_view header;
    std::optional<ModsChangeJournal> (*read)(RecordFieldReader& in);
};
constexpr RecordForm kRecordForms[] = {
    {kJournalHeader, [](RecordFieldReader& in) { return read_by_identity(in, FolderIdentityFields::kOne); }},
    {kByNumberHeader, [](RecordFieldReader& in) { return read_by_identity(in, FolderIdentityFields::kTwoNumbers); }},
    {kByNameHeader, read_by_name},
};

}  // namespace

std::string staging_name(const std::string& token, std::size_t index) { return private_name("new", token, index); }

std::string aside_name(const std::string& token, std::size_t index) { return private_name("old", token, index); }

fs::path waiting_place(const fs::path& mods_folder) {
    std::error_code error;
    auto resolved = fs::canonical(mods_folder, error);
    return (error ? mods_folder : resolved).parent_path();
}

RecordedSwap in_mods_folder(const RecordedSwap& names, const fs::path& here) {
    const auto where = [&](const fs::path& name) {
        auto in_mods = here / name;
        auto waiting = waiting_place(here) / name;
        return !stands_at(in_mods) && stands_at(waiting) ? waiting : in_mods;
    };
    RecordedSwap at = names;
    at.target = here / names.target;
    at.fresh = where(names.fresh);
    if (!names.kept.empty()) at.kept = where(names.kept);
    return at;
}

std::vector<fs::path> record_files(const fs::path& folder) {
    std::vector<fs::path> records;
    auto entries = list_folder(folder);
    if (!entries) return records;
    for (const auto& entry : *entries) {
        if (!entry.name.starts_with(".") && is_plain_file(entry.path)) records.push_back(entry.path);
    }
    return records;
}

Result<void, std::error_code> write_mods_change_journal(const fs::path& file, const ModsChangeJournal& journal) {
    RecordFieldWriter out(kJournalHeader);
    out.add(kJournalPhaseNames[static_cast<std::size_t>(journal.phase)]);
    out.add(journal.token);
    out.add(journal.mods_folder.native());
    out.add(std::optional<EntryIdentity>(journal.mods_folder_id));
    out.add(journal.made_folder ? journal.made_folder->native() : std::string());
    out.add(journal.leftovers.size());
    for (const auto& name : journal.leftovers) out.add(name);
    out.add(journal.profile ? 1u : 0u);
    if (journal.profile) out.add(*journal.profile);
    out.add(journal.mods.size());
    for (const auto& mod : journal.mods) {
        out.add(mod.folder);
        out.add(mod.backup ? 1u : 0u);
        if (mod.backup) out.add(*mod.backup);
    }
    auto written = atomic_replace_by_step(file, out.text);
    if (!written) return fail(written.error().error);
    return {};
}

std::optional<ModsChangeJournal> read_mods_change_journal(const fs::path& file) {
    auto text = read_limited(file, kJournalLimit);
    if (!text) return std::nullopt;
    const auto form = std::ranges::find_if(kRecordForms,
                                           [&](const RecordForm& f) { return text->starts_with(f.header); });
    if (form == std::end(kRecordForms)) return std::nullopt;
    RecordFieldReader in{std::string_view(*text).substr(form->header.size())};
    auto journal = form->read(in);
    if (journal) bound_births_by_record(*journal, file);
    if (!journal || !sound(*journal)) return std::nullopt;
    return journal;
}

}  // namespace tallowbox::kenshi
