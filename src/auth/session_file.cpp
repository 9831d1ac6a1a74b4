/*
 * Moves the session between memory and its JSON file. Loading checks size, encoding, JSON form and
 * the session rules in that order, and the first failure ends it. Saving applies the same session
 * rules and size limit before it touches the disk, then secures the folder and replaces the file.
 */
#include "auth/session_file.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>

#include "core/files/atomic_write.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "core/text/utf8.h"
#include "json/json.h"

namespace tallowbox::auth {
namespace {

namespace fs = std::filesystem;

CommandError session_error(std::string_view message) { return command_error("AUTH_SESSION", message); }

constexpr std::string_view kTooLarge = "Auth session file exceeds the size limit.";
constexpr std::string_view kUnreadable = "Cannot read the saved auth session.";

// Creates the folder and keeps it private to the user, also when it existed before.
Result<void, std::error_code> create_private_folder(const fs::path& folder) {
    if (auto made = create_folders(folder); !made) return made;
    std::error_code error;
    // Replace sets exactly owner read, write and search, so group and other bits left on an older
    // folder go away.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) return fail(error);
    return {};
}

}  // namespace

Result<std::optional<AuthSession>> load_auth_session(AuthState& storage) {
    const fs::path& file = storage.auth_session_file;
    struct stat attributes {};
    if (::stat(file.c_str(), &attributes) != 0) {
        // Only a missing file means that nobody is signed in; another error, such as a denied
        // folder, is reported so that it is not mistaken for that.
        if (errno == ENOENT) return std::optional<AuthSession>();
        return fail(session_error("Cannot access the saved auth session."));
    }
    if (static_cast<std::uint64_t>(attributes.st_size) > kAuthSessionFileLimit) return fail(session_error(kTooLarge));

    // Limited again while reading, because the file may have grown since its size was looked up.
    auto text = read_limited(file, kAuthSessionFileLimit);
    if (!text) return fail(session_error(text.error().too_large ? kTooLarge : kUnreadable));
    if (!is_valid_utf8(*text)) return fail(session_error(kUnreadable));

    auto session = json::read_text<AuthSession>(*text);
    if (!session) return fail(session_error("Saved auth session is not valid JSON."));
    // Well-formed JSON can still break the session's own rules; a refusal carries the sentence to
    // report.
    if (auto refusal = auth_session_refusal(*session)) return fail(session_error(*refusal));
    return std::optional<AuthSession>(std::move(session).value());
}

Result<void> save_auth_session(AuthState& storage, AuthSession session) {
    if (auto refusal = auth_session_refusal(session)) return fail(session_error(*refusal));
    const std::string text = json::write_compact(session);
    // Tokens within their limit can still make a file that loading refuses.
    if (text.size() > kAuthSessionFileLimit) return fail(session_error("Saved session exceeds the size limit."));

    const fs::path& file = storage.auth_session_file;
    // Empty when the path is a bare file name, which leaves no folder to create or restrict.
    const fs::path folder = file.parent_path();
    if (folder.empty()) return fail(session_error("Invalid application directory."));
    // The folder is made private before the file is written, so the tokens never lie in a folder
    // open to others.
    if (auto made = create_private_folder(folder); !made) {
        return fail(write_failed({"AUTH_SESSION", "Cannot create application data folder."}, made.error(), folder));
    }

    auto replaced = atomic_replace_by_step(file, text, FileAccess::kOwnerOnly);
    if (!replaced) {
        // Indexed by AtomicReplaceStep.
        static constexpr std::array<std::string_view, 3> kStepFailures = {
            "Cannot create temporary auth session.", "Cannot write auth session.", "Cannot commit auth session."};
        // The step picks the sentence by its number, so step 1 reads "Cannot write auth session.";
        // a change to the order or count of the steps needs the same change in the table.
        return fail(write_failed({"AUTH_SESSION", kStepFailures[static_cast<std::size_t>(replaced.error().step)]},
                                 replaced.error().error, folder));
    }
    log::info(log::kAuthSession, "Desktop auth session saved");
    return {};
}

Result<void> clear_auth_session(AuthState& storage) {
    const fs::path& file = storage.auth_session_file;
    auto removed = remove_file(file);
    if (!removed) return fail(session_error("Cannot clear the saved auth session."));
    // False means there was no file to remove, so nothing is logged.
    if (*removed) log::info(log::kAuthSession, "Desktop auth session cleared");
    return {};
}

}  // namespace tallowbox::auth
