/*
 * Keeps one process-wide value, the library compiled in or nothing, which doorstop_library copies
 * out and ScopedDoorstopLibrary replaces for its lifetime.
 */
#include "valheim/session/doorstop_library.h"

namespace tallowbox::valheim {
namespace {

#ifdef TALLOWBOX_DOORSTOP_DLL_INC
constexpr std::uint8_t kCarriedLibrary[] = {
#include TALLOWBOX_DOORSTOP_DLL_INC
};
static_assert(sizeof kCarriedLibrary == kDoorstopLibrarySize);

DoorstopLibrary& current() {
    static DoorstopLibrary library = std::span<const std::uint8_t>(kCarriedLibrary);
    return library;
}
#else
DoorstopLibrary& current() {
    static DoorstopLibrary library;
    return library;
}
#endif

}  // namespace

DoorstopLibrary doorstop_library() { return current(); }

// The value in force is saved before it is overwritten, so nested replacements must end in reverse
// order.
ScopedDoorstopLibrary::ScopedDoorstopLibrary(DoorstopLibrary replacement) : saved_(current()) {
    current() = replacement;
}

ScopedDoorstopLibrary::~ScopedDoorstopLibrary() { current() = saved_; }

}  // namespace tallowbox::valheim
