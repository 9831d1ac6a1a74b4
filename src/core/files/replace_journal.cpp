#include "core/files/replace_journal.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/read_limited.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// A journal is this first line, then fields each ended by a NUL, which no path holds: for each
// folder the change makes its temporary files in, its absolute path and its identity (or "-", for
// one an earlier form named by its path alone), an empty
// field, for each made folder its absolute path and its identity, an empty field, then for each
// change its absolute target, the file name of its new file and that file's identity, and the file
// name of its kept old file and that file's identity (both empty when there was none). Before the
// first target may change, it names no change; once every one has, it names neither changes nor
// made folders: only where to sweep.
constexpr std::string_view kReplaceJournalHeader =
    "put back where each folder is now, by lasting identity, remove what was made, then sweep\n";

// The forms a journal has had: naming its folders by path alone, before that naming each change's
// target and kept file by name only, before that without made folders, and before that without
// folders too (only the changes, beside whose targets it swept).
struct JournalForm {
    std::string_view header;
    bool folders;
    bool folder_identities;
    bool made;
    bool identities;
};
constexpr JournalForm kJournalForms[] = {
    {kReplaceJournalHeader, true, true, true, true},
    {"put back by identity, remove what was made, then sweep\n", true, false, true, true},
    {"put back, remove what was made, then sweep\n", true, false, true, false},
    {"put back, then sweep\n", true, false, false, false},
    {"put back\n", false, false, false, false},
};
constexpr std::string_view kNoIdentity = "-";
constexpr std::size_t kFieldsPerChange = 5;
constexpr std::size_t kFieldsPerChangeByName = 2;
constexpr std::uint64_t kJournalLimit = 256 * 1024;

void add_field(std::string& text, std::string_view field) {
    text += field;
    text += '\0';
}

void add_id_field(std::string& text, const std::optional<EntryIdentity>& id) {
    add_field(text, id ? identity_text(*id) : std::string());
}

std::optional<std::vector<std::string>> journal_fields(std::string_view rest) {
    std::vector<std::string> fields;
    while (!rest.empty()) {
        auto end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        fields.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return fields;
}

// The fields before the next empty one, taken from `rest` with it; none when no empty one follows.
std::optional<std::span<const std::string>> take_section(std::span<const std::string>& rest) {
    auto end = std::find(rest.begin(), rest.end(), std::string());
    if (end == rest.end()) return std::nullopt;
    const auto size = static_cast<std::size_t>(end - rest.begin());
    auto section = rest.first(size);
    rest = rest.subspan(size + 1);
    return section;
}

std::optional<std::vector<JournalFolder>> folders_of(std::span<const std::string> fields, bool identities) {
    const std::size_t width = identities ? 2 : 1;
    if (fields.size() % width != 0) return std::nullopt;
    std::vector<JournalFolder> folders;
    for (std::size_t i = 0; i < fields.size(); i += width) {
        JournalFolder folder{fields[i], std::nullopt};
        if (!folder.path.is_absolute()) return std::nullopt;
        if (identities && fields[i + 1] != kNoIdentity) {
            folder.id = identity_from_text(fields[i + 1]);
            if (!folder.id) return std::nullopt;
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

std::optional<std::vector<MadeFolder>> made_of(std::span<const std::string> fields) {
    if (fields.size() % 2 != 0) return std::nullopt;
    std::vector<MadeFolder> made;
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        fs::path path = fields[i];
        auto id = identity_from_text(fields[i + 1]);
        if (!path.is_absolute() || !path.has_filename() || !id) return std::nullopt;
        made.push_back({std::move(path), *id});
    }
    return made;
}

// A change named by identity: its new file, and its kept old file where there was one, under
// temporary names beside the target.
std::optional<RecordedSwap> change_by_identity(std::span<const std::string> fields) {
    fs::path target = fields[0];
    if (!target.is_absolute() || !target.has_filename() || !is_tallowbox_temporary(fields[1])) return std::nullopt;
    auto fresh_id = identity_from_text(fields[2]);
    if (!fresh_id) return std::nullopt;
    const auto beside = target.parent_path();
    RecordedSwap change{RecordedSwap::Form::kFile, target, beside / fields[1], fresh_id, {}, std::nullopt, false};
    if (fields[3].empty() != fields[4].empty()) return std::nullopt;
    if (!fields[3].empty()) {
        change.kept_id = identity_from_text(fields[4]);
        if (!is_tallowbox_temporary(fields[3]) || !change.kept_id) return std::nullopt;
        change.kept = beside / fields[3];
    }
    return change;
}

// A change of an earlier form, named by its target and its kept old file's name only: its new
// file is taken to be whatever holds the target.
std::optional<RecordedSwap> change_by_name(std::span<const std::string> fields) {
    fs::path target = fields[0];
    const fs::path kept_name = fields[1];
    if (!target.is_absolute() || !target.has_filename()) return std::nullopt;
    if (!kept_name.empty() && kept_name != kept_name.filename()) return std::nullopt;
    RecordedSwap change{RecordedSwap::Form::kFile, std::move(target), {}, std::nullopt, {}, std::nullopt, true};
    if (!kept_name.empty()) change.kept = change.target.parent_path() / kept_name;
    return change;
}

std::optional<std::vector<RecordedSwap>> changes_of(std::span<const std::string> fields, bool identities) {
    const auto width = identities ? kFieldsPerChange : kFieldsPerChangeByName;
    if (fields.size() % width != 0) return std::nullopt;
    std::vector<RecordedSwap> changes;
    for (std::size_t i = 0; i < fields.size(); i += width) {
        auto change = identities ? change_by_identity(fields.subspan(i, width))
                                 : change_by_name(fields.subspan(i, width));
        if (!change) return std::nullopt;
        changes.push_back(std::move(change).value());
    }
    return changes;
}

bool names_folder(const std::vector<JournalFolder>& folders, const fs::path& path) {
    return std::ranges::any_of(folders, [&](const JournalFolder& folder) { return folder.path == path; });
}

}  // namespace

Result<void, std::error_code> write_replace_journal(const fs::path& file, const ReplaceJournal& journal) {
    std::string text(kReplaceJournalHeader);
    for (const auto& folder : journal.folders) {
        add_field(text, folder.path.native());
        add_field(text, folder.id ? identity_text(*folder.id) : std::string(kNoIdentity));
    }
    text += '\0';
    for (const auto& one : journal.made) {
        std::error_code error;
        auto path = fs::absolute(one.path, error);
        if (error) return fail(error);
        add_field(text, path.native());
        add_id_field(text, one.id);
    }
    text += '\0';
    for (const auto& one : journal.changes) {
        add_field(text, one.target.native());
        add_field(text, one.fresh.filename().native());
        add_id_field(text, one.fresh_id);
        add_field(text, one.kept.filename().native());
        add_id_field(text, one.kept_id);
    }
    auto written = atomic_replace_by_step(file, text);
    if (!written) return fail(written.error().error);
    return {};
}

std::optional<ReplaceJournal> read_replace_journal(const fs::path& file) {
    auto text = read_limited(file, kJournalLimit);
    if (!text) return std::nullopt;
    const auto form = std::find_if(std::begin(kJournalForms), std::end(kJournalForms),
                                   [&](const JournalForm& f) { return text->starts_with(f.header); });
    if (form == std::end(kJournalForms)) return std::nullopt;
    auto fields = journal_fields(std::string_view(*text).substr(form->header.size()));
    if (!fields) return std::nullopt;
    ReplaceJournal read;
    read.by_name = !form->identities;
    std::span<const std::string> rest(*fields);
    if (form->folders) {
        auto section = take_section(rest);
        auto folders = section ? folders_of(*section, form->folder_identities) : std::nullopt;
        if (!folders) return std::nullopt;
        read.folders = std::move(folders).value();
    }
    if (form->made) {
        auto section = take_section(rest);
        auto made = section ? made_of(*section) : std::nullopt;
        if (!made) return std::nullopt;
        read.made = std::move(made).value();
    }
    auto changes = changes_of(rest, form->identities);
    if (!changes) return std::nullopt;
    read.changes = std::move(changes).value();
    // Identities of the number alone, as the form before recorded them, bounded by when the journal
    // was last written (core/files/entry_identity.h).
    for (auto& one : read.changes) {
        bound_birth_by_record(one.fresh_id, file);
        bound_birth_by_record(one.kept_id, file);
    }
    for (auto& one : read.made) {
        std::optional<EntryIdentity> id = one.id;
        bound_birth_by_record(id, file);
        one.id = *id;
    }
    for (const auto& one : read.changes) {
        const auto folder = one.target.parent_path();
        if (names_folder(read.folders, folder)) continue;
        // A change is put back where its folder is found, so each lies in one the journal names.
        if (form->folder_identities) return std::nullopt;
        read.folders.push_back({folder, std::nullopt});
    }
    return read;
}

void remove_replace_journal(const fs::path& file) {
    // A journal a power cut brings back is settled again to the same end.
    if (remove_file(file)) (void)sync_folder(file.parent_path().empty() ? fs::path(".") : file.parent_path());
}

}  // namespace tallowbox
