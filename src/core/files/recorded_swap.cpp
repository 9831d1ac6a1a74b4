#include "core/files/recorded_swap.h"

#include "core/files/changed_meanwhile.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Form = RecordedSwap::Form;

// Whether `path` holds the file the change meant to take out of the name; never where it named none.
Result<bool, std::error_code> holds_kept(const RecordedSwap& swap, const fs::path& path) {
    if (!swap.kept_id) return false;
    return holds_recorded(path, *swap.kept_id);
}

// Whether the new folder and the old one traded places in one step (a commit by exchange): the old one
// is then under the new one's private name, and its own private name was never made.
Result<bool, std::error_code> traded_places(const RecordedSwap& swap) {
    if (swap.form != Form::kFolder || swap.kept.empty() || !swap.kept_id || !swap.fresh_id || stands_at(swap.kept) ||
        swap.fresh.empty() || !stands_at(swap.fresh)) {
        return false;
    }
    // Where content decides, a new one of the same tree passes for the old one: it is the new one.
    auto fresh_is_new = holds_recorded(swap.fresh, *swap.fresh_id);
    if (!fresh_is_new) return fail(fresh_is_new.error());
    if (*fresh_is_new) return false;
    return holds_kept(swap, swap.fresh);
}

// Whether the new one's private name holds what came out of the target where the two traded places:
// for a file, anything but the new one; for a folder, the old one.
Result<bool, std::error_code> came_out_of_target(const RecordedSwap& swap) {
    if (swap.form == Form::kFolder) return traded_places(swap);
    auto still_private = holds_recorded(swap.fresh, *swap.fresh_id);
    if (!still_private) return fail(still_private.error());
    return !*still_private;
}

// Whether the name holds the new one the change made.
Result<bool, std::error_code> holds_new(const RecordedSwap& swap) {
    if (swap.by_name) {
        return swap.form == Form::kFile && stands_at(swap.target) && (swap.fresh.empty() || !stands_at(swap.fresh));
    }
    // An empty name has no identity, so it never matches.
    if (!swap.fresh_id) return false;
    // The change gives the new one no second name: while it stands at its private name, it has not
    // taken the target's. Where content decides, an old one of the same bytes, or an old folder of the
    // same names, sizes and times (a drive that keeps whole seconds), would pass for it otherwise. That
    // name holds what came out of the target once the two traded places.
    if (!swap.fresh.empty() && stands_at(swap.fresh)) {
        auto came_out = came_out_of_target(swap);
        if (!came_out) return fail(came_out.error());
        if (!*came_out) return false;
    }
    return holds_recorded(swap.target, *swap.fresh_id);
}

// Whether the name holds what it held before the change (nothing, when nothing did).
Result<bool, std::error_code> holds_old(const RecordedSwap& swap) {
    if (swap.kept.empty()) return !stands_at(swap.target);
    if (!swap.kept_id) return false;
    return holds_recorded(swap.target, *swap.kept_id);
}

Result<void, std::error_code> remove_private(const RecordedSwap& swap, const fs::path& path) {
    if (path.empty()) return {};
    // Set aside by the change (or made by it), a folder is the change's to remove whole, also where
    // the player's copy held a folder that may not be written (as some archives unpack).
    if (swap.form == Form::kFolder) return remove_own_tree(path);
    if (auto removed = remove_file(path); !removed) return fail(removed.error());
    return {};
}

Result<void, std::error_code> changed_unless_kept(const RecordedSwap& swap, const fs::path& path) {
    auto kept = holds_kept(swap, path);
    if (!kept) return fail(kept.error());
    if (!*kept) return fail(changed_meanwhile());
    return {};
}

// The new file takes the name by one step that never loses what held it: an exchange, after which what
// came out is looked at; where the file system cannot exchange, a look at the target just before one
// rename over it (another program's save in between is the one thing that could still be lost). The
// name is never empty: the old file keeps its second name until the change ends.
Result<void, std::error_code> file_takes_name(const RecordedSwap& swap) {
    if (swap.kept.empty()) {
        auto in = rename_without_replacing(swap.fresh, swap.target);
        if (!in && in.error() == std::errc::file_exists) return fail(changed_meanwhile());
        return in;
    }
    auto exchanged = exchange_paths(swap.fresh, swap.target);
    if (exchanged) return changed_unless_kept(swap, swap.fresh);
    // Removed since it was kept: that too is a change the swap must not undo.
    if (exchanged.error() == std::errc::no_such_file_or_directory) return fail(changed_meanwhile());
    if (!exchange_unavailable(exchanged.error())) return exchanged;
    if (auto unchanged = changed_unless_kept(swap, swap.target); !unchanged) return unchanged;
    return rename_path(swap.fresh, swap.target);
}

Result<SwapEnd, std::error_code> put_back_file(const RecordedSwap& swap) {
    auto new_in = holds_new(swap);
    if (!new_in) return fail(new_in.error());
    if (*new_in) {
        if (!swap.kept.empty() && !swap.fresh.empty() && stands_at(swap.fresh)) {
            // The new file traded places with the target: its private name holds what came out, the
            // kept old file (a second name of it) or one saved there since, which goes back.
            if (auto back = rename_path(swap.fresh, swap.target); !back) return fail(back.error());
            if (auto removed = remove_file(swap.kept); !removed) return fail(removed.error());
        } else if (swap.kept.empty()) {
            if (auto removed = remove_file(swap.target); !removed) return fail(removed.error());
        } else if (!stands_at(swap.kept)) {
            // The old one's second name went elsewhere than back to its name: nothing to put back.
            return SwapEnd::kDone;
        } else if (auto renamed = rename_path(swap.kept, swap.target); !renamed) {
            return fail(renamed.error());
        } else if (stands_at(swap.kept)) {
            // Taken by name for the new one, the old file may still hold the name as well as its
            // second name: the rename then changed nothing, and the second name goes.
            if (auto removed = remove_file(swap.kept); !removed) return fail(removed.error());
        }
        if (auto synced = sync_folder(swap.target.parent_path()); !synced) return fail(synced.error());
        return SwapEnd::kAsBefore;
    }
    // The name holds the old file (the new one never took it) or one written since, which wins.
    auto old_in = holds_old(swap);
    if (!old_in) return fail(old_in.error());
    const bool as_before = (!swap.fresh.empty() && stands_at(swap.fresh)) || *old_in || swap.by_name;
    if (auto removed = remove_private(swap, swap.kept); !removed) return fail(removed.error());
    if (auto removed = remove_private(swap, swap.fresh); !removed) return fail(removed.error());
    return as_before ? SwapEnd::kAsBefore : SwapEnd::kOther;
}

// Whether a put-back takes the new folder out of the name. The old one steps aside before the new
// one takes the name and, until the change is finished, leaves its private name only to get the name
// back: once that name is gone the name holds no new one, whatever its bytes, so a put-back stopped
// after it brought the old one back never takes it out again.
Result<bool, std::error_code> new_folder_in(const RecordedSwap& swap) {
    if (!swap.kept.empty() && !stands_at(swap.kept)) return false;
    return holds_new(swap);
}

// A folder that traded places with the new one trades back where the new one still holds the name;
// where another took it since, the old one steps to its own private name, to wait there. Either way
// the put-back then goes on as from before the swap, or from an old one set aside.
Result<void, std::error_code> trade_back(const RecordedSwap& swap) {
    auto new_in = holds_recorded(swap.target, *swap.fresh_id);
    if (!new_in) return fail(new_in.error());
    auto traded = *new_in ? exchange_paths(swap.fresh, swap.target) : rename_without_replacing(swap.fresh, swap.kept);
    if (!traded) return traded;
    return sync_folder(swap.target.parent_path());
}

Result<SwapEnd, std::error_code> put_back_folder(const RecordedSwap& swap) {
    auto traded = traded_places(swap);
    if (!traded) return fail(traded.error());
    if (*traded) {
        if (auto back = trade_back(swap); !back) return fail(back.error());
    }
    auto new_in = new_folder_in(swap);
    if (!new_in) return fail(new_in.error());
    if (*new_in) {
        if (auto out = rename_without_replacing(swap.target, swap.fresh); !out) return fail(out.error());
    }
    if (!swap.kept.empty() && stands_at(swap.kept)) {
        // Another holds the name (or, by name, perhaps the new one, which cannot be told from one put
        // there since): the old one waits under its private name, the only copy of it there may be.
        if (stands_at(swap.target)) return SwapEnd::kOldHidden;
        if (auto back = rename_without_replacing(swap.kept, swap.target); !back) return fail(back.error());
        if (auto synced = sync_folder(swap.target.parent_path()); !synced) return fail(synced.error());
        if (auto removed = remove_private(swap, swap.fresh); !removed) return fail(removed.error());
        return SwapEnd::kAsBefore;
    }
    if (*new_in) {
        if (auto synced = sync_folder(swap.target.parent_path()); !synced) return fail(synced.error());
    }
    if (auto removed = remove_private(swap, swap.fresh); !removed) return fail(removed.error());
    // By name, an old folder not set aside never left its name.
    if (swap.by_name && !swap.kept.empty()) return stands_at(swap.target) ? SwapEnd::kAsBefore : SwapEnd::kOther;
    auto old_in = holds_old(swap);
    if (!old_in) return fail(old_in.error());
    return *old_in ? SwapEnd::kAsBefore : SwapEnd::kOther;
}

}  // namespace

Result<void, std::error_code> swap_in(const RecordedSwap& swap) {
    if (auto in = swap_in_unsynced(swap); !in) return in;
    return sync_folder(swap.target.parent_path());
}

Result<void, std::error_code> swap_in_unsynced(const RecordedSwap& swap) {
    if (swap.form == Form::kFile) return file_takes_name(swap);
    if (!swap.kept.empty()) {
        if (auto aside = rename_without_replacing(swap.target, swap.kept); !aside) return aside;
    }
    // A folder never goes over one that took the name meanwhile, empty or not: it would be lost.
    return rename_without_replacing(swap.fresh, swap.target);
}

Result<bool, std::error_code> swap_stands(const RecordedSwap& swap) {
    if (swap.form == Form::kFolder) {
        // An old folder set aside leaves its private name only to get its name back, which a
        // put-back does before it takes anything else out: where content decides, an old folder of
        // the same names, sizes and times passes for the new one.
        if (!swap.kept.empty() && !stands_at(swap.kept)) {
            auto traded = traded_places(swap);
            if (!traded || !*traded) return traded;
            return holds_recorded(swap.target, *swap.fresh_id);
        }
        return holds_new(swap);
    }
    auto new_in = holds_new(swap);
    if (!new_in || !*new_in) return new_in;
    // Only an exchange leaves what came out under the new one's private name.
    if (swap.kept.empty() || !stands_at(swap.fresh)) return true;
    return holds_kept(swap, swap.fresh);
}

Result<SwapEnd, std::error_code> put_back_swap(const RecordedSwap& swap) {
    return swap.form == Form::kFolder ? put_back_folder(swap) : put_back_file(swap);
}

Result<SwapEnd, std::error_code> finish_swap(const RecordedSwap& swap) {
    auto end = finish_swap_keeping_old(swap);
    if (!end || *end != SwapEnd::kDone) return end;
    if (auto removed = remove_private(swap, swap.kept); !removed) return fail(removed.error());
    return SwapEnd::kDone;
}

Result<SwapEnd, std::error_code> finish_swap_keeping_old(const RecordedSwap& swap) {
    if (swap.form == Form::kFolder) {
        auto recorded_in = holds_new(swap);
        if (!recorded_in) return fail(recorded_in.error());
        bool new_in = *recorded_in || (swap.by_name && stands_at(swap.target) && !stands_at(swap.fresh));
        if (!new_in && stands_at(swap.fresh) && !stands_at(swap.target)) {
            new_in = rename_without_replacing(swap.fresh, swap.target).ok();
            if (new_in) {
                if (auto synced = sync_folder(swap.target.parent_path()); !synced) return fail(synced.error());
            }
        }
        if (!new_in) return put_back_swap(swap);
        // Traded places: the old one goes to its own private name, where the caller looks for it.
        auto traded = traded_places(swap);
        if (!traded) return fail(traded.error());
        if (*traded) {
            if (auto aside = rename_without_replacing(swap.fresh, swap.kept); !aside) return fail(aside.error());
        }
    } else if (auto removed = remove_private(swap, swap.fresh); !removed) {
        return fail(removed.error());
    }
    return SwapEnd::kDone;
}

}  // namespace tallowbox
