#pragma once
// What the BepInEx cache's fetches leave for the preparations that wait for them. A preparation of
// a profile without its runtime waits for the cache's slot (valheim/packs/pack_commands.cpp); one
// that began waiting while a fetch was under way takes that fetch's outcome, the package or the
// failure, instead of asking the release channel and downloading once more: a stalled transfer
// costs one time-out however many wait for it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox::valheim {

class BepinexFetches {
public:
    // The preparation of `profile` begins waiting for the cache.
    void begin_wait(std::string_view profile);

    // Ends the wait of the preparation of `profile`, which now holds the cache: the outcome of the
    // last fetch that ended meanwhile, if one did (none also when it never waited).
    std::optional<Result<std::filesystem::path>> end_wait(std::string_view profile);

    // A fetch made by a preparation holding the cache has ended so.
    void ended(const Result<std::filesystem::path>& outcome);

    // How many preparations wait for the cache now.
    std::size_t waiting() const;

private:
    mutable std::mutex mutex_;
    std::uint64_t ended_ = 0;
    std::optional<Result<std::filesystem::path>> last_outcome_;
    // By profile: how many fetches had ended when its preparation began waiting.
    std::map<std::string, std::uint64_t, std::less<>> waiting_;
};

}  // namespace tallowbox::valheim
