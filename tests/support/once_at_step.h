#pragma once
// What another program (a player's file manager, an editor) does while a change runs, done once at
// the first file step a test names (core/files/fs_error.h's watch_fs_steps), on the thread that takes
// it, before the step itself: the moment a change must not lose a player's edit. One at a time.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "core/files/fs_error.h"

namespace tallowbox::testing {

class OnceAtStep {
public:
    // `at` may be asked on several threads at once (a copy's workers).
    using At = std::function<bool(FsStep step, const std::filesystem::path& path)>;

    OnceAtStep(At at, std::function<void()> act);
    ~OnceAtStep();
    OnceAtStep(const OnceAtStep&) = delete;
    OnceAtStep& operator=(const OnceAtStep&) = delete;

    bool done() const { return done_; }

private:
    static void on_step(FsStep step, const std::filesystem::path& path);

    At at_;
    std::function<void()> act_;
    std::atomic<bool> done_ = false;
};

// A rename at `path` that changes `folder` itself, not a private folder of the change inside it.
bool renames_in_the_open(const std::filesystem::path& folder, FsStep step, const std::filesystem::path& path);

// A player's save by rename, as editors save: the text written beside the file, then renamed over it.
void save_by_rename(const std::filesystem::path& file, const std::string& text);

}  // namespace tallowbox::testing
