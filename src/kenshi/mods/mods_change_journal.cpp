#include "kenshi/mods/mods_change_journal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "core/files/atomic_write.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// The header line, then each field ended by a NUL, which no path or name holds.
constexpr std::string_view kHeader = "tallowbox mods change\n";
constexpr std::uint64_t kJournalLimit = 1024 * 1024;
constexpr std::array<std::string_view, 3> kJournalPhaseNames = {"stage", "swap", "done"};

fs::path private_folder(const ModsChangeJournal& journal, std::string_view kind, std::size_t index) {
    return journal.mods_folder /
           (".tallowbox-" + std::string(kind) + "-" + journal.token + "-" + std::to_string(index));
}

struct FieldWriter {
    std::string text{kHeader};
    void add(std::string_view field) {
        text += field;
        text += '\0';
    }
    void add(std::uint64_t number) { add(std::to_string(number)); }
};

struct FieldReader {
    std::string_view rest;
    bool good = true;

    std::string_view next() {
        auto end = rest.find('\0');
        if (end == std::string_view::npos) {
            good = false;
            return {};
        }
        auto field = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return field;
    }
    std::uint64_t number() {
        auto field = next();
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error != std::errc() || end != field.data() + field.size() || field.empty()) good = false;
        return value;
    }
    bool flag() { return number() != 0; }
};

}  // namespace

fs::path staging_folder(const ModsChangeJournal& journal, std::size_t index) {
    return private_folder(journal, "new", index);
}

fs::path aside_folder(const ModsChangeJournal& journal, std::size_t index) {
    return private_folder(journal, "old", index);
}

fs::path taken_out_folder(const ModsChangeJournal& journal, std::size_t index) {
    return private_folder(journal, "out", index);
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
    FieldWriter out;
    out.add(kJournalPhaseNames[static_cast<std::size_t>(journal.phase)]);
    out.add(journal.token);
    out.add(journal.mods_folder.native());
    out.add(static_cast<std::uint64_t>(journal.mods_folder_id.device));
    out.add(static_cast<std::uint64_t>(journal.mods_folder_id.inode));
    out.add(journal.profile ? 1u : 0u);
    if (journal.profile) {
        const auto& profile = *journal.profile;
        out.add(profile.path.native());
        out.add(profile.had_file ? 1u : 0u);
        out.add(profile.new_name);
        out.add(profile.kept_name);
        out.add(profile.settled ? 1u : 0u);
    }
    out.add(journal.mods.size());
    for (const auto& mod : journal.mods) {
        out.add(mod.name);
        out.add(mod.replaced ? 1u : 0u);
        out.add(mod.backup ? mod.backup->native() : std::string());
    }
    auto written = atomic_replace_by_step(file, out.text);
    if (!written) return fail(written.error().error);
    return {};
}

std::optional<ModsChangeJournal> read_mods_change_journal(const fs::path& file) {
    auto text = read_limited(file, kJournalLimit);
    if (!text || !text->starts_with(kHeader)) return std::nullopt;
    FieldReader in{std::string_view(*text).substr(kHeader.size())};
    ModsChangeJournal journal;
    const auto phase = in.next();
    const auto* named = std::find(kJournalPhaseNames.begin(), kJournalPhaseNames.end(), phase);
    if (named == kJournalPhaseNames.end()) return std::nullopt;
    journal.phase = static_cast<ModsChangePhase>(named - kJournalPhaseNames.begin());
    journal.token = in.next();
    journal.mods_folder = std::string(in.next());
    journal.mods_folder_id.device = static_cast<dev_t>(in.number());
    journal.mods_folder_id.inode = static_cast<ino_t>(in.number());
    if (in.flag()) {
        JournalProfileFile profile;
        profile.path = std::string(in.next());
        profile.had_file = in.flag();
        profile.new_name = in.next();
        profile.kept_name = in.next();
        profile.settled = in.flag();
        journal.profile = std::move(profile);
    }
    const auto count = in.number();
    for (std::uint64_t i = 0; in.good && i < count; ++i) {
        JournalMod mod;
        mod.name = in.next();
        mod.replaced = in.flag();
        auto backup = in.next();
        if (!backup.empty()) mod.backup = fs::path(std::string(backup));
        journal.mods.push_back(std::move(mod));
    }
    // Every name must be one name in its folder, so no record can send a removal elsewhere.
    auto one_name = [](std::string_view name) {
        return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
    };
    bool sound = in.good && in.rest.empty() && one_name(journal.token) && journal.mods_folder.is_absolute();
    if (journal.profile) {
        const auto& profile = *journal.profile;
        sound = sound && profile.path.is_absolute() && (profile.new_name.empty() || one_name(profile.new_name)) &&
                (profile.kept_name.empty() || one_name(profile.kept_name));
    }
    for (const auto& mod : journal.mods) sound = sound && one_name(mod.name);
    if (!sound) return std::nullopt;
    return journal;
}

}  // namespace tallowbox::kenshi
