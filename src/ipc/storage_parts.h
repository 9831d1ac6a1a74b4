#pragma once
// The storage the commands share, as ipc hands it to their bodies. Each subsystem declares the
// part it keeps between commands (its folders and session slots) in its own folder; the
// composition root owns one of each (app/app_storage.h) and lends them here, so no layer below it
// knows the whole. A command body takes its subsystem's part by reference and ipc finds the part
// by its type:
//
//   Result<std::vector<PackManifest>> list_packs_command(valheim::ValheimStorage& storage);
//
// A row whose part was never lent is a programming error: the dispatcher refuses the table.

#include <vector>

namespace tallowbox::ipc {

// Tells one part type from another: the address of a variable of its own per type.
using PartTag = const void*;

namespace detail {
template <class Part>
inline constexpr char kPartTag = 0;
}  // namespace detail

template <class Part>
constexpr PartTag part_tag() {
    return &detail::kPartTag<Part>;
}

class StorageParts {
public:
    // `part` must outlive every dispatcher given these parts.
    template <class Part>
    void lend(Part& part) {
        lent_.push_back(Lent{part_tag<Part>(), &part});
    }

    // Null when no part of this type was lent.
    template <class Part>
    Part* find() const {
        return static_cast<Part*>(find(part_tag<Part>()));
    }

    bool has(PartTag tag) const { return find(tag) != nullptr; }

private:
    struct Lent {
        PartTag tag;
        void* part;
    };

    void* find(PartTag tag) const {
        for (const auto& lent : lent_) {
            if (lent.tag == tag) return lent.part;
        }
        return nullptr;
    }

    std::vector<Lent> lent_;
};

}  // namespace tallowbox::ipc
