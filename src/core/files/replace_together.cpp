#include "core/files/replace_together.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/recorded_swap.h"
#include "core/logging.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// A journal is this first line, then fields each ended by a NUL, which no path holds: the absolute
// folders the change makes its temporary files in, an empty field, for each made folder its
// absolute path and its identity as "device:inode", an empty field, then for each change its
// absolute target, the file name of its new file and that file's identity, and the file name of
// its kept old file and that file's identity (both empty when there was none). Before the first
// target may change, it names no change; once every one has, it names neither changes nor made
// folders: only where to sweep.
constexpr std::string_view kJournalHeader = "put back by identity, remove what was made, then sweep\n";

// The forms a journal has had: naming each change's target and kept file by name only, before that
// without made folders, and before that without folders too (only the changes, beside whose
// targets it swept).
struct JournalForm {
    std::string_view header;
    bool folders;
    bool made;
    bool identities;
};
constexpr JournalForm kJournalForms[] = {
    {kJournalHeader, true, true, true},
    {"put back, remove what was made, then sweep\n", true, true, false},
    {"put back, then sweep\n", true, false, false},
    {"put back\n", false, false, false},
};
constexpr std::size_t kFieldsPerChange = 5;
constexpr std::size_t kFieldsPerChangeByName = 2;
constexpr std::uint64_t kJournalLimit = 256 * 1024;

fs::path parent_or_here(const fs::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The target's old file under a second, temporary name beside it: a link where the file system
// makes one, which takes no room for the content, else a copy.
Result<std::optional<fs::path>, std::error_code> keep_old(const fs::path& target) {
    std::error_code look;
    if (fs::symlink_status(target, look).type() == fs::file_type::not_found) return std::optional<fs::path>{};
    if (!is_plain_file(target)) return fail(std::make_error_code(std::errc::is_a_directory));
    if (auto linked = link_to_temporary_file(target, parent_or_here(target))) return std::optional<fs::path>{*linked};
    auto copied = copy_to_temporary_file(target, parent_or_here(target));
    if (!copied) return fail(copied.error());
    return std::optional<fs::path>{*copied};
}

struct Journal {
    std::vector<fs::path> folders;  // where the temporary files are made
    std::vector<MadeFolder> made;
    std::vector<RecordedSwap> changes;
};

// What stands at `path` itself, for a journal that names it.
Result<FolderId, std::error_code> identity_of(const fs::path& path) {
    if (auto id = entry_id(path)) return *id;
    return fail(last_error());
}

// The identity of the folder at `path` itself: none for a link, even one to a folder.
std::optional<FolderId> own_folder_id(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

// Removes the made folder where that very folder stands: at its recorded path or renamed within
// its folder. Whatever else holds a name there stays. Whether it is gone.
bool remove_made(const MadeFolder& made) {
    if (own_folder_id(made.path) == made.id) return remove_tree(made.path).ok();
    auto entries = list_folder_entries(made.path.parent_path());
    if (!entries) return entries.error() == std::errc::no_such_file_or_directory;
    for (const auto& entry : *entries) {
        if (own_folder_id(entry.path()) == made.id) return remove_tree(entry.path()).ok();
    }
    return true;
}

bool remove_all_made(const std::vector<MadeFolder>& made) {
    bool all = true;
    for (const auto& one : made) {
        if (!remove_made(one)) all = false;
    }
    if (!made.empty()) sync_folder(parent_or_here(made.front().path));
    return all;
}

void add_folder_once(std::vector<fs::path>& folders, fs::path folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
}

// The targets as the journal names them, whatever the working folder.
Result<std::vector<fs::path>, std::error_code> absolute_targets(const std::vector<FileChange>& changes) {
    std::vector<fs::path> targets;
    for (const auto& change : changes) {
        std::error_code error;
        targets.push_back(fs::absolute(change.target, error));
        if (error) return fail(error);
    }
    return targets;
}

// Where the changes make their temporary files: beside each target.
std::vector<fs::path> temporary_folders_of(const std::vector<fs::path>& targets) {
    std::vector<fs::path> folders;
    for (const auto& target : targets) add_folder_once(folders, target.parent_path());
    return folders;
}

void add_id_field(std::string& text, const std::optional<FolderId>& id) {
    if (id) text += folder_id_text(*id);
    text += '\0';
}

Result<void, std::error_code> write_journal(const fs::path& journal, const Journal& content) {
    std::string text(kJournalHeader);
    for (const auto& folder : content.folders) {
        text += folder.native();
        text += '\0';
    }
    text += '\0';
    for (const auto& one : content.made) {
        std::error_code error;
        auto path = fs::absolute(one.path, error);
        if (error) return fail(error);
        text += path.native();
        text += '\0';
        text += folder_id_text(one.id);
        text += '\0';
    }
    text += '\0';
    for (const auto& one : content.changes) {
        text += one.target.native();
        text += '\0';
        text += one.fresh.filename().native();
        text += '\0';
        add_id_field(text, one.fresh_id);
        text += one.kept.filename().native();
        text += '\0';
        add_id_field(text, one.kept_id);
    }
    auto written = atomic_replace_by_step(journal, text);
    if (!written) return fail(written.error().error);
    return {};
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

std::optional<std::vector<MadeFolder>> made_of(std::span<const std::string> fields) {
    if (fields.size() % 2 != 0) return std::nullopt;
    std::vector<MadeFolder> made;
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        fs::path path = fields[i];
        auto id = folder_id_from_text(fields[i + 1]);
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
    auto fresh_id = folder_id_from_text(fields[2]);
    if (!fresh_id) return std::nullopt;
    const auto beside = target.parent_path();
    RecordedSwap change{RecordedSwap::Form::kFile, target, beside / fields[1], fresh_id, {}, std::nullopt, false};
    if (fields[3].empty() != fields[4].empty()) return std::nullopt;
    if (!fields[3].empty()) {
        change.kept_id = folder_id_from_text(fields[4]);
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

std::optional<Journal> read_journal(const fs::path& journal) {
    auto text = read_limited(journal, kJournalLimit);
    if (!text) return std::nullopt;
    const auto form = std::find_if(std::begin(kJournalForms), std::end(kJournalForms),
                                   [&](const JournalForm& f) { return text->starts_with(f.header); });
    if (form == std::end(kJournalForms)) return std::nullopt;
    auto fields = journal_fields(std::string_view(*text).substr(form->header.size()));
    if (!fields) return std::nullopt;
    Journal read;
    std::span<const std::string> rest(*fields);
    if (form->folders) {
        auto folders = take_section(rest);
        if (!folders) return std::nullopt;
        for (const auto& folder : *folders) {
            if (!fs::path(folder).is_absolute()) return std::nullopt;
            read.folders.emplace_back(folder);
        }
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
    if (!form->folders) {
        for (const auto& one : read.changes) add_folder_once(read.folders, one.target.parent_path());
    }
    return read;
}

void remove_journal(const fs::path& journal) {
    if (remove_file(journal)) sync_folder(parent_or_here(journal));
}

// Puts every change back from wherever it stopped, newest first: a target that holds the change's
// new file gets its old file again (or goes, where there was none), one written since stays, and
// the change's temporary files go. Whether all could be.
bool put_back_all(const std::vector<RecordedSwap>& changes) {
    bool all = true;
    for (auto one = changes.rbegin(); one != changes.rend(); ++one) {
        if (!put_back_swap(*one)) all = false;
    }
    return all;
}

// Removes the journal when it goes out of scope, unless kept, and before it the made folders,
// unless the change was carried out: declared before the temporary files it names the folders of,
// it goes after them.
class JournalGuard {
public:
    JournalGuard(fs::path journal, std::vector<MadeFolder> made)
        : journal_(std::move(journal)), made_(std::move(made)) {}
    ~JournalGuard() {
        if (journal_.empty()) return;
        // A made folder that cannot go leaves the journal naming it, for the next start.
        if (remove_all_made(made_)) remove_journal(journal_);
    }
    JournalGuard(const JournalGuard&) = delete;
    JournalGuard& operator=(const JournalGuard&) = delete;
    void keep() { journal_.clear(); }
    void carried_out() { made_.clear(); }

private:
    fs::path journal_;
    std::vector<MadeFolder> made_;
};

bool carry_out(const fs::path& journal, const std::optional<fs::file_time_type>& started) {
    if (!stands_at(journal)) return false;
    auto read = read_journal(journal);
    if (!read) {
        log::warn(log::kMain, "An interrupted replace's journal could not be read; it is dropped.");
        remove_journal(journal);
        return false;
    }
    if (!put_back_all(read->changes)) {
        log::warn(log::kMain, "An interrupted replace could not be put back; it is tried again at the next start.");
        return false;
    }
    // Only once every target is back: a made folder (a backup) may hold the only other copy.
    if (!remove_all_made(read->made)) {
        log::warn(log::kMain,
                  "What an interrupted replace made could not be removed; it is tried again at the next start.");
        return false;
    }
    // Only once every target is back: until then a kept old file is the only copy of it.
    if (started) {
        remove_our_leftover_temporaries(read->folders, *started);
    } else {
        remove_our_leftover_temporaries(read->folders);
    }
    remove_journal(journal);
    return !read->changes.empty() || !read->made.empty();
}

}  // namespace

Result<void, std::error_code> record_made_folders(const std::vector<MadeFolder>& made, const fs::path& journal) {
    return write_journal(journal, Journal{{}, made, {}});
}

Result<void, ReplaceTogetherFailure> replace_files_together(const std::vector<FileChange>& changes,
                                                            const fs::path& journal,
                                                            const std::vector<MadeFolder>& made) {
    // Where the temporary files go is recorded before the first is made, so that whatever a kill
    // leaves of them the next start removes.
    JournalGuard journal_guard(journal, made);
    auto targets = absolute_targets(changes);
    if (!targets) return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, targets.error()});
    Journal content{temporary_folders_of(*targets), made, {}};
    if (auto journaled = write_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, journaled.error()});
    }
    // Until the journal names them, a failure takes the temporary files away here.
    std::deque<TemporaryGuard> unrecorded;
    content.changes.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto prepared = prepare_replacement((*targets)[i], changes[i].bytes);
        if (!prepared) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kPrepare, prepared.error().error});
        const auto& fresh = unrecorded.emplace_back(prepared->release()).path();
        auto fresh_id = identity_of(fresh);
        if (!fresh_id) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kPrepare, fresh_id.error()});
        content.changes.push_back(
            {RecordedSwap::Form::kFile, (*targets)[i], fresh, *fresh_id, {}, std::nullopt, false});
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto kept = keep_old((*targets)[i]);
        if (!kept) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept.error()});
        if (!*kept) continue;
        unrecorded.emplace_back(**kept);
        auto kept_id = identity_of(**kept);
        if (!kept_id) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept_id.error()});
        content.changes[i].kept = **kept;
        content.changes[i].kept_id = *kept_id;
    }
    if (auto journaled = write_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, journaled.error()});
    }
    for (auto& guard : unrecorded) guard.keep();

    // From here the journal leads: what it names is put back, here after a failure as the next start
    // does after a kill, and it stays for the next try where that cannot be.
    auto undone = [&](std::size_t index, ReplaceTogetherStep step, std::error_code error) {
        const bool restored = put_back_all(content.changes);
        if (!restored) journal_guard.keep();
        return fail(ReplaceTogetherFailure{index, step, error, restored});
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (auto swapped = swap_in(content.changes[i]); !swapped) {
            return undone(i, ReplaceTogetherStep::kCommit, swapped.error());
        }
    }
    // The commit point: the journal gives up the changes (or goes) before the kept files do, since
    // while it names them each kept file is needed to put back. A journal that cannot stop naming
    // them has the next start put the change back, so it is put back now and answered as a failure.
    if (auto done = write_journal(journal, Journal{content.folders, {}, {}}); !done && !remove_file(journal)) {
        return undone(0, ReplaceTogetherStep::kJournal, done.error());
    }
    // The made folders are the change's from then on.
    journal_guard.carried_out();
    bool finished = true;
    for (const auto& one : content.changes) {
        if (!finish_swap(one)) finished = false;
    }
    // A kept file that could not go is left to the sweep of the folders the journal names.
    if (!finished) journal_guard.keep();
    return {};
}

bool put_back_interrupted_replace(const fs::path& journal) { return carry_out(journal, std::nullopt); }

bool put_back_interrupted_replace(const fs::path& journal, fs::file_time_type started) {
    return carry_out(journal, started);
}

}  // namespace tallowbox
