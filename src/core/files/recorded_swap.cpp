#include "core/files/recorded_swap.h"

#include "core/files/changed_meanwhile.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Form = RecordedSwap::Form;

// Whether `path` holds the file the change meant to take out of the name; never where it named none.
Result<bool, std::error_code> holds_kept(const RecordedSwap& swap, const fs::path& path) {
    if (!swap.kept_id) return false;
    return holds_recorded(path, *swap.kept_id);
}

// Whether two names stand for one file: a rename by a link (core/files/file_steps.h) stopped between
// giving the new name and taking the old one away.
bool one_file(const fs::path& a, const fs::path& b) {
    std::error_code look;
    return fs::equivalent(a, b, look);
}

// Where a swap stands, read from its names, which only the change makes, and, where names alone cannot
// tell, from the identities it recorded. Every step below decides from this one reading.
struct SwapReading {
    bool fresh_stands = false;  // something stands under the new one's private name
    bool kept_stands = false;   // something stands under the old one's private name
    // What stands under the new one's private name came out of the name: the two traded places in one
    // step. A folder trades places only with the old one, where it had no private name of its own yet.
    bool came_out = false;
    bool new_in = false;  // the name holds the new one
};

Result<SwapReading, std::error_code> read_swap(const RecordedSwap& swap) {
    SwapReading r;
    r.fresh_stands = !swap.fresh.empty() && stands_at(swap.fresh) && !one_file(swap.fresh, swap.target);
    r.kept_stands = !swap.kept.empty() && stands_at(swap.kept);
    if (swap.by_name) {
        // Named by name only, a folder at the name is never taken for the new one; a file is, once the
        // new one has left its private name.
        r.new_in = swap.form == Form::kFile && stands_at(swap.target) && !r.fresh_stands;
        return r;
    }
    // An empty name has no identity, so it never matches.
    if (!swap.fresh_id) return r;
    if (r.fresh_stands) {
        // Where content decides, an old one of the same bytes, or an old folder of the same names, sizes
        // and times (a drive that keeps whole seconds), would pass for the new one: its private name
        // tells it first.
        auto fresh_is_new = holds_recorded(swap.fresh, *swap.fresh_id);
        if (!fresh_is_new) return fail(fresh_is_new.error());
        if (*fresh_is_new) return r;
        if (swap.form == Form::kFile) {
            r.came_out = true;
        } else if (!swap.kept.empty() && !r.kept_stands) {
            auto old = holds_kept(swap, swap.fresh);
            if (!old) return fail(old.error());
            r.came_out = *old;
        }
        if (!r.came_out) return r;
    }
    // A folder's old one leaves its private name only to get its name back, or by trading places: once
    // it has, the name holds no new one, whatever its bytes, so a put-back taken up again after a kill
    // never takes out the folder it brought back.
    if (swap.form == Form::kFolder && !swap.kept.empty() && !r.kept_stands && !r.came_out) return r;
    auto in = holds_recorded(swap.target, *swap.fresh_id);
    if (!in) return fail(in.error());
    r.new_in = *in;
    return r;
}

// Whether the name holds what it held before the change (nothing, when nothing did).
Result<bool, std::error_code> holds_old(const RecordedSwap& swap) {
    if (swap.kept.empty()) return !stands_at(swap.target);
    return holds_kept(swap, swap.target);
}

Result<void, std::error_code> remove_private(const RecordedSwap& swap, const fs::path& path) {
    if (path.empty()) return {};
    // Set aside by the change (or made by it), a folder is the change's to remove whole, also where
    // the player's copy held a folder that may not be written (as some archives unpack).
    if (swap.form == Form::kFolder) return remove_own_tree(path);
    if (auto removed = remove_file(path); !removed) return fail(removed.error());
    return {};
}

// The new file takes the name where nothing stands, never over one made meanwhile.
Result<void, std::error_code> take_free_name(const RecordedSwap& swap) {
    auto in = rename_without_replacing(swap.fresh, swap.target);
    if (!in && in.error() == std::errc::file_exists) return fail(changed_meanwhile());
    // A rename by a link whose old name could not be taken away has given the new one the name: the
    // swap is made, as a start would find it, and the private name left goes with the holder. Answered
    // as a failure, the change would say it is put back while the start finishes it.
    if (!in && one_file(swap.fresh, swap.target)) return {};
    return in;
}

// The kept file's name no longer stands where it did (removed since it was kept): a stopping swap must
// not undo that either; one that keeps takes the free name.
Result<void, std::error_code> old_one_gone(const RecordedSwap& swap, SavedMeanwhile saved) {
    if (saved == SavedMeanwhile::kStop) return fail(changed_meanwhile());
    return take_free_name(swap);
}

// What came out of the name, `out`, where it is not the file the change meant to replace: the swap
// stops, or that file is what the change replaces and takes the kept name.
Result<void, std::error_code> another_came_out(const RecordedSwap& swap, const fs::path& out, SavedMeanwhile saved) {
    if (saved == SavedMeanwhile::kStop) return fail(changed_meanwhile());
    return rename_path(out, swap.kept);
}

// Where the file system cannot exchange: the old file steps aside by a rename, and what moved is looked
// at; the new one then takes the free name without replacing, which a save landing meanwhile makes
// fail. A kill between the two leaves the name free and the kept file to give it back.
Result<void, std::error_code> take_name_beside(const RecordedSwap& swap, SavedMeanwhile saved) {
    auto aside = rename_to_temporary_name(swap.target, swap.kept.parent_path());
    if (!aside) {
        if (aside.error() != std::errc::no_such_file_or_directory) return fail(aside.error());
        return old_one_gone(swap, saved);
    }
    auto old = holds_kept(swap, *aside);
    if (!old) return fail(old.error());
    if (!*old) {
        if (auto kept = another_came_out(swap, *aside, saved); !kept) {
            // The file another program saved gets its name back, unless a later save took it.
            (void)rename_without_replacing(*aside, swap.target);
            return kept;
        }
    }
    // A second name of the kept file, or the old file itself where the drive keeps a copy: either way
    // the kept name holds it now, and one left behind by a failure here is only swept.
    const TemporaryGuard old_name(*aside);
    return take_free_name(swap);
}

// The new file takes the name by one step that shows what came out of it: an exchange, after which
// what came out is looked at; where the file system cannot exchange, take_name_beside. The old file
// keeps its second name until the change ends.
Result<void, std::error_code> file_takes_name(const RecordedSwap& swap, SavedMeanwhile saved) {
    if (swap.kept.empty()) return take_free_name(swap);
    auto exchanged = exchange_paths(swap.fresh, swap.target);
    if (!exchanged && exchange_unavailable(exchanged.error())) return take_name_beside(swap, saved);
    if (!exchanged) {
        if (exchanged.error() != std::errc::no_such_file_or_directory) return exchanged;
        return old_one_gone(swap, saved);
    }
    auto old = holds_kept(swap, swap.fresh);
    if (!old) return fail(old.error());
    if (*old) return {};
    return another_came_out(swap, swap.fresh, saved);
}

Result<SwapEnd, std::error_code> put_back_file(const RecordedSwap& swap, const SwapReading& r) {
    if (r.new_in) {
        if (r.came_out) {
            // The new file traded places with the target: its private name holds what came out, the
            // kept old file (a second name of it) or one saved there since, which goes back.
            if (auto back = rename_path(swap.fresh, swap.target); !back) return fail(back.error());
            if (auto removed = remove_file(swap.kept); !removed) return fail(removed.error());
        } else if (swap.kept.empty()) {
            if (auto removed = remove_file(swap.target); !removed) return fail(removed.error());
        } else if (!r.kept_stands) {
            // The old one's second name went elsewhere than back to its name: nothing to put back.
            return SwapEnd::kDone;
        } else if (auto renamed = rename_path(swap.kept, swap.target); !renamed) {
            return fail(renamed.error());
        } else if (stands_at(swap.kept)) {
            // Taken by name for the new one, the old file may still hold the name as well as its
            // second name: the rename then changed nothing, and the second name goes.
            if (auto removed = remove_file(swap.kept); !removed) return fail(removed.error());
        }
        if (auto removed = remove_private(swap, swap.fresh); !removed) return fail(removed.error());
        if (auto synced = sync_folder(swap.target.parent_path()); !synced) return fail(synced.error());
        return SwapEnd::kAsBefore;
    }
    // The old file stepped aside and the name is still free: it gets the name back.
    if (r.kept_stands && !stands_at(swap.target)) {
        if (auto back = rename_without_replacing(swap.kept, swap.target); !back) return fail(back.error());
        if (auto synced = sync_folder(swap.target.parent_path()); !synced) return fail(synced.error());
        if (auto removed = remove_private(swap, swap.fresh); !removed) return fail(removed.error());
        return SwapEnd::kAsBefore;
    }
    // The name holds the old file (the new one never took it) or one written since, which wins.
    auto old_in = holds_old(swap);
    if (!old_in) return fail(old_in.error());
    const bool as_before = r.fresh_stands || *old_in || swap.by_name;
    if (auto removed = remove_private(swap, swap.kept); !removed) return fail(removed.error());
    if (auto removed = remove_private(swap, swap.fresh); !removed) return fail(removed.error());
    return as_before ? SwapEnd::kAsBefore : SwapEnd::kOther;
}

// A folder that traded places with the new one trades back where the new one still holds the name;
// where another took it since, the old one steps to its own private name, to wait there. Either way
// the put-back then goes on as from before the swap, or from an old one set aside.
Result<void, std::error_code> trade_back(const RecordedSwap& swap, const SwapReading& r) {
    auto traded = r.new_in ? exchange_paths(swap.fresh, swap.target) : rename_without_replacing(swap.fresh, swap.kept);
    if (!traded) return traded;
    return sync_folder(swap.target.parent_path());
}

Result<SwapEnd, std::error_code> put_back_folder(const RecordedSwap& swap, SwapReading r) {
    if (r.came_out) {
        if (auto back = trade_back(swap, r); !back) return fail(back.error());
        auto again = read_swap(swap);
        if (!again) return fail(again.error());
        r = *again;
    }
    if (r.new_in) {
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
    if (r.new_in) {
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

Result<void, std::error_code> swap_in(const RecordedSwap& swap, SavedMeanwhile saved) {
    if (auto in = swap_in_unsynced(swap, saved); !in) return in;
    return sync_folder(swap.target.parent_path());
}

Result<void, std::error_code> swap_in_unsynced(const RecordedSwap& swap, SavedMeanwhile saved) {
    if (swap.form == Form::kFile) return file_takes_name(swap, saved);
    if (!swap.kept.empty()) {
        if (auto aside = rename_without_replacing(swap.target, swap.kept); !aside) return aside;
    }
    // A folder never goes over one that took the name meanwhile, empty or not: it would be lost.
    return rename_without_replacing(swap.fresh, swap.target);
}

Result<bool, std::error_code> swap_stands(const RecordedSwap& swap) {
    auto r = read_swap(swap);
    if (!r) return fail(r.error());
    if (!r->new_in) return false;
    // A file's exchange must have taken out the one the change meant to replace.
    if (swap.form == Form::kFile && r->came_out && !swap.kept.empty()) return holds_kept(swap, swap.fresh);
    return true;
}

Result<SwapEnd, std::error_code> put_back_swap(const RecordedSwap& swap) {
    auto r = read_swap(swap);
    if (!r) return fail(r.error());
    return swap.form == Form::kFolder ? put_back_folder(swap, *r) : put_back_file(swap, *r);
}

Result<SwapEnd, std::error_code> finish_swap(const RecordedSwap& swap) {
    auto end = finish_swap_keeping_old(swap);
    if (!end || *end != SwapEnd::kDone) return end;
    if (auto removed = remove_private(swap, swap.kept); !removed) return fail(removed.error());
    return SwapEnd::kDone;
}

Result<SwapEnd, std::error_code> finish_swap_keeping_old(const RecordedSwap& swap) {
    if (swap.form == Form::kFile) {
        // Past the commit point the file is in: what its private name still holds is an old one, or a
        // second name of the new one.
        if (auto removed = remove_private(swap, swap.fresh); !removed) return fail(removed.error());
        return SwapEnd::kDone;
    }
    auto r = read_swap(swap);
    if (!r) return fail(r.error());
    bool new_in = r->new_in || (swap.by_name && stands_at(swap.target) && !stands_at(swap.fresh));
    if (!new_in && r->fresh_stands && !stands_at(swap.target)) {
        new_in = rename_without_replacing(swap.fresh, swap.target).ok();
        if (new_in) {
            if (auto synced = sync_folder(swap.target.parent_path()); !synced) return fail(synced.error());
        }
    }
    if (!new_in) return put_back_swap(swap);
    // Traded places: the old one goes to its own private name, where the caller looks for it.
    if (r->came_out) {
        if (auto aside = rename_without_replacing(swap.fresh, swap.kept); !aside) return fail(aside.error());
    }
    return SwapEnd::kDone;
}

}  // namespace tallowbox
