#include "support/kill_points.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>

namespace tallowbox::testing {

namespace {

namespace fs = std::filesystem;

// Whether the kill before a step, and the cut inside it, are points of the walk.
struct Chosen {
    bool before = true;
    bool inside = true;
};

bool is_under(const fs::path& path, const fs::path& folder) {
    auto [in_folder, in_path] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return in_folder == folder.end() && in_path != path.end();
}

bool written_later(std::span<const SeenStep> steps, std::size_t at) {
    return std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(at) + 1, steps.end(), [&](const SeenStep& step) {
        return step.kind == FsStep::kWrite && step.path == steps[at].path;
    });
}

bool changes_nothing(std::span<const SeenStep> steps, std::size_t at) {
    const auto& step = steps[at];
    return step.stood && (step.kind == FsStep::kCreateDir || (step.kind == FsStep::kOpen && !written_later(steps, at)));
}

// A new file the run renames into place later.
bool opens_a_temporary(std::span<const SeenStep> steps, std::size_t at) {
    const auto& step = steps[at];
    return step.kind == FsStep::kOpen && !step.stood &&
           std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(at) + 1, steps.end(), [&](const SeenStep& later) {
               return later.kind == FsStep::kRename && later.renamed_from == step.path;
           });
}

// The outermost folder the run made that holds `path`; empty when none does. `made` is in the order
// the run made them, each folder before those in it.
fs::path made_folder_holding(const fs::path& path, const std::vector<fs::path>& made) {
    const auto found = std::ranges::find_if(made, [&](const fs::path& folder) { return is_under(path, folder); });
    return found == made.end() ? fs::path() : *found;
}

// The steps of the temporaries after the first one the walk writes in each folder, but their opening:
// the write, and the rename that publishes it (the kill before which leaves it whole beside the name).
void skip_repeated_temporaries(std::span<const SeenStep> steps, std::size_t first, std::vector<Chosen>& chosen) {
    std::set<fs::path> folders;
    std::set<fs::path> repeated;
    for (std::size_t at = first; at < steps.size(); ++at) {
        const auto& step = steps[at];
        if (opens_a_temporary(steps, at)) {
            if (!folders.insert(step.path.parent_path()).second) repeated.insert(step.path);
            continue;
        }
        if (repeated.contains(step.kind == FsStep::kRename ? step.renamed_from : step.path))
            chosen[at] = {false, false};
    }
}

// Among the steps of one track that fill one folder the run made, one after another, those
// of each kind between its first and its last.
void skip_inner_fills(std::span<const SeenStep> steps, std::size_t first, StepTrack track,
                      std::vector<Chosen>& chosen) {
    std::vector<fs::path> made;
    for (const auto& step : steps) {
        if (step.kind == FsStep::kCreateDir && !step.stood) made.push_back(step.path);
    }
    fs::path filling;
    std::map<FsStep, std::vector<std::size_t>> of_kind;
    const auto end_fill = [&] {
        for (const auto& [kind, at] : of_kind) {
            for (std::size_t i = 1; i + 1 < at.size(); ++i) chosen[at[i]] = {false, false};
        }
        of_kind.clear();
    };
    for (std::size_t at = first; at < steps.size(); ++at) {
        if (steps[at].track != track || !chosen[at].before) continue;
        const auto folder = made_folder_holding(steps[at].path, made);
        if (folder != filling) end_fill();
        filling = folder;
        if (!folder.empty()) of_kind[steps[at].kind].push_back(at);
    }
    end_fill();
}

}  // namespace

std::vector<KillPoint> distinct_points(std::span<const SeenStep> steps, const WalkPoints& points) {
    std::size_t first = 0;
    if (points.after) {
        const auto found = std::ranges::find_if(steps, points.after);
        first = found == steps.end() ? steps.size() : static_cast<std::size_t>(found - steps.begin()) + 1;
    }
    std::vector<Chosen> chosen(steps.size());
    for (std::size_t at = 0; at < steps.size(); ++at) {
        if (at < first || changes_nothing(steps, at)) chosen[at] = {false, false};
    }
    skip_repeated_temporaries(steps, first, chosen);
    for (const auto track : {StepTrack::kOwnThread, StepTrack::kOtherThreads, StepTrack::kCopies}) {
        skip_inner_fills(steps, first, track, chosen);
    }

    std::vector<KillPoint> chosen_points;
    std::map<StepTrack, int> counted;
    for (std::size_t at = 0; at < steps.size(); ++at) {
        const auto& step = steps[at];
        const int number = ++counted[step.track];
        if (!chosen[at].before) continue;
        chosen_points.push_back({.step = number, .track = step.track});
        if (points.inside && chosen[at].inside && step.cuttable) {
            chosen_points.push_back({.step = number, .inside = true, .track = step.track});
        }
    }
    return chosen_points;
}

std::function<bool(const SeenStep&)> renamed_into(const fs::path& folder) {
    return [folder](const SeenStep& step) { return step.kind == FsStep::kRename && step.path.parent_path() == folder; };
}

}  // namespace tallowbox::testing
