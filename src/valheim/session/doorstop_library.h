#pragma once
// The Unity Doorstop 4.4.0 proxy library for 64-bit Windows (winhttp.dll, 26,112 bytes) that the
// Doorstop bootstrap writes into a Valheim folder. It is another project's binary and enters the
// program as a build input: configure with -DTALLOWBOX_DOORSTOP_DLL=<file>. A build without it
// carries none, and the bootstrap then refuses instead of writing anything else under that name
// into a user's game folder.

#include <cstdint>
#include <optional>
#include <span>

namespace tallowbox::valheim {

inline constexpr std::size_t kDoorstopLibrarySize = 26'112;

using DoorstopLibrary = std::optional<std::span<const std::uint8_t>>;

// The carried library; nothing in a build without it.
DoorstopLibrary doorstop_library();

// Replaces the carried library while alive, so tests need not depend on how the build was made.
class ScopedDoorstopLibrary {
public:
    explicit ScopedDoorstopLibrary(DoorstopLibrary replacement);
    ~ScopedDoorstopLibrary();
    ScopedDoorstopLibrary(const ScopedDoorstopLibrary&) = delete;
    ScopedDoorstopLibrary& operator=(const ScopedDoorstopLibrary&) = delete;

private:
    DoorstopLibrary saved_;
};

}  // namespace tallowbox::valheim
