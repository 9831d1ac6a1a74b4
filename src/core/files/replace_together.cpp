#include "core/files/replace_together.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/logging.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// A journal is this first line, then fields each ended by a NUL, which no path holds: the absolute
// folders the change makes its temporary files in, an empty field, for each made folder its
// absolute path and its identity as "device:inode", an empty field, then for each change its
// absolute target and the file name of its kept old file (empty when there was none). Before the
// first target may change, it names no change; once every one has, it names neither changes nor
// made folders: only where to sweep.
constexpr std::string_view kJournalHeader = "put back, remove what was made, then sweep\n";

// The forms a journal has had: without made folders, and before that without folders too (only
// the changes, beside whose targets it swept).
struct JournalForm {
    std::string_view header;
    bool folders;
    bool made;
};
constexpr JournalForm kJournalForms[] = {
    {kJournalHeader, true, true},
    {"put back, then sweep\n", true, false},
    {"put back\n", false, false},
};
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

struct Held {
    fs::path target;
    std::optional<fs::path> kept;  // none: there was no file before
};

struct Journal {
    std::vector<fs::path> folders;  // where the temporary files are made
    std::vector<MadeFolder> made;
    std::vector<Held> changes;
};

std::string id_text(FolderId id) { return std::to_string(id.device) + ":" + std::to_string(id.inode); }

std::optional<FolderId> id_from_text(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    const char* end = text.data() + text.size();
    auto read_device = std::from_chars(text.data(), text.data() + colon, device);
    auto read_inode = std::from_chars(text.data() + colon + 1, end, inode);
    if (read_device.ec != std::errc() || read_device.ptr != text.data() + colon || read_inode.ec != std::errc() ||
        read_inode.ptr != end) {
        return std::nullopt;
    }
    return FolderId{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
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

// Where the changes make their temporary files: beside each target.
Result<std::vector<fs::path>, std::error_code> temporary_folders_of(const std::vector<FileChange>& changes) {
    std::vector<fs::path> folders;
    for (const auto& change : changes) {
        std::error_code error;
        auto folder = fs::absolute(change.target, error).parent_path();
        if (error) return fail(error);
        add_folder_once(folders, std::move(folder));
    }
    return folders;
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
        text += id_text(one.id);
        text += '\0';
    }
    text += '\0';
    for (const auto& one : content.changes) {
        std::error_code error;
        auto target = fs::absolute(one.target, error);
        if (error) return fail(error);
        text += target.native();
        text += '\0';
        if (one.kept) text += one.kept->filename().native();
        text += '\0';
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
        auto id = id_from_text(fields[i + 1]);
        if (!path.is_absolute() || !path.has_filename() || !id) return std::nullopt;
        made.push_back({std::move(path), *id});
    }
    return made;
}

std::optional<std::vector<Held>> changes_of(std::span<const std::string> fields) {
    if (fields.size() % 2 != 0) return std::nullopt;
    std::vector<Held> held;
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        fs::path target = fields[i];
        const fs::path kept_name = fields[i + 1];
        if (!target.is_absolute() || !target.has_filename()) return std::nullopt;
        if (!kept_name.empty() && kept_name != kept_name.filename()) return std::nullopt;
        held.push_back({target, kept_name.empty() ? std::nullopt : std::optional(target.parent_path() / kept_name)});
    }
    return held;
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
    auto changes = changes_of(rest);
    if (!changes) return std::nullopt;
    read.changes = std::move(changes).value();
    if (!form->folders) {
        for (const auto& one : read.changes) add_folder_once(read.folders, one.target.parent_path());
    }
    return read;
}

// One target back to its old file, wherever the change stopped: a kept file still there goes back
// (a link to the file the target still holds changes nothing and is removed), a missing one was
// put back already; a target that had no file is removed.
bool put_back_one(const Held& held) {
    if (held.kept) {
        if (stands_at(*held.kept)) {
            if (!rename_path(*held.kept, held.target)) return false;
            if (stands_at(*held.kept) && !remove_file(*held.kept)) return false;
        }
    } else if (!remove_file(held.target)) {
        return false;
    }
    sync_folder(parent_or_here(held.target));
    return true;
}

void remove_journal(const fs::path& journal) {
    if (remove_file(journal)) sync_folder(parent_or_here(journal));
}

// Puts the old files back, newest change first; whether all went back.
bool put_back(const std::vector<Held>& committed) {
    bool all = true;
    for (auto held = committed.rbegin(); held != committed.rend(); ++held) {
        bool back = held->kept ? rename_path(*held->kept, held->target).ok() : remove_file(held->target).ok();
        if (back) {
            sync_folder(parent_or_here(held->target));
        } else {
            all = false;
        }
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
    for (auto one = read->changes.rbegin(); one != read->changes.rend(); ++one) {
        if (!put_back_one(*one)) {
            log::warn(log::kMain, "An interrupted replace could not be put back; it is tried again at the next start.");
            return false;
        }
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
    auto folders = temporary_folders_of(changes);
    if (!folders) return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, folders.error()});
    Journal content{std::move(folders).value(), made, {}};
    if (auto journaled = write_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, journaled.error()});
    }
    std::vector<PreparedReplacement> prepared;
    prepared.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto made = prepare_replacement(changes[i].target, changes[i].bytes);
        if (!made) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kPrepare, made.error().error});
        prepared.push_back(std::move(made).value());
    }
    std::deque<TemporaryGuard> kept_guards;
    content.changes.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto kept = keep_old(changes[i].target);
        if (!kept) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept.error()});
        if (*kept) kept_guards.emplace_back(**kept);
        content.changes.push_back({changes[i].target, *kept});
    }
    if (auto journaled = write_journal(journal, content); !journaled) {
        return fail(ReplaceTogetherFailure{0, ReplaceTogetherStep::kJournal, journaled.error()});
    }
    std::vector<Held> committed;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (auto renamed = commit_replacement(std::move(prepared[i])); !renamed) {
            // Put back, the targets are as the journal would leave them: it stays until the
            // temporary files are gone.
            const bool restored = put_back(committed);
            if (!restored) {
                // What could not go back stays under its kept name, the only copy of the old file,
                // and the journal for the next try.
                for (auto& guard : kept_guards) guard.keep();
                journal_guard.keep();
            }
            return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kCommit, renamed.error().error, restored});
        }
        committed.push_back(content.changes[i]);
    }
    // The journal gives up the changes before the kept files go: while it names them, each kept
    // file is needed to put back. The made folders are the change's from then on.
    journal_guard.carried_out();
    const Journal done{std::move(content.folders), {}, {}};
    if (!write_journal(journal, done) && !remove_file(journal)) {
        log::warn(log::kMain, "A finished replace's journal could not be removed; the next start puts it back.");
        for (auto& guard : kept_guards) guard.keep();
        journal_guard.keep();
    }
    return {};
}

bool put_back_interrupted_replace(const fs::path& journal) { return carry_out(journal, std::nullopt); }

bool put_back_interrupted_replace(const fs::path& journal, fs::file_time_type started) {
    return carry_out(journal, started);
}

}  // namespace tallowbox
