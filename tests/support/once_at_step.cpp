/*
 * Runs a test's action at the first matching file step, through a static hook that finds the live
 * object by a file-level pointer. The pointer is set before the hook is installed and cleared
 * after it is removed, since the hook reads it without a null check.
 */
#include "support/once_at_step.h"

#include <algorithm>
#include <ranges>

#include "support/temp_dir.h"

namespace tallowbox::testing {
namespace {

namespace fs = std::filesystem;

OnceAtStep* current = nullptr;

}  // namespace

OnceAtStep::OnceAtStep(At at, std::function<void()> act) : at_(std::move(at)), act_(std::move(act)) {
    current = this;
    watch_fs_steps(&on_step);
}

OnceAtStep::~OnceAtStep() {
    watch_fs_steps(nullptr);
    current = nullptr;
}

void OnceAtStep::on_step(FsStep step, const fs::path& path) {
    auto& self = *current;
    // Several threads may match at once: the exchange lets one through. done_ is set before act_
    // runs, so file steps taken inside act_ do not start it again.
    if (self.done_ || !self.at_(step, path) || self.done_.exchange(true)) return;
    self.act_();
}

bool renames_in_the_open(const fs::path& folder, FsStep step, const fs::path& path) {
    if (step != FsStep::kRename) return false;
    const auto relative = path.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return false;
    return std::ranges::none_of(relative,
                                [](const fs::path& part) { return part.native().starts_with(".tallowbox-"); });
}

void save_by_rename(const fs::path& file, const std::string& text) {
    auto saved = file;
    saved += ".editor-save";
    write_file(saved, text);
    fs::rename(saved, file);
}

}  // namespace tallowbox::testing
