#pragma once
// Deleting a Kenshi profile: its folder (the profile's enable list) stays on disk.

#include "core/result.h"

namespace tallowbox::kenshi {

// Whether a folder was removed: never.
inline Result<bool> delete_kenshi_profile() { return false; }

}  // namespace tallowbox::kenshi
