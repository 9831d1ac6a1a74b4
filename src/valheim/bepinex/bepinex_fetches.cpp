/*
 * Tells a waiter whether a fetch ended during its wait by a running count: the wait stores the
 * count at its start, and its end compares. Each method locks the mutex.
 */
#include "valheim/bepinex/bepinex_fetches.h"

namespace tallowbox::valheim {

void BepinexFetches::begin_wait(std::string_view profile) {
    std::lock_guard lock(mutex_);
    waiting_.insert_or_assign(std::string(profile), ended_);
}

std::optional<Result<std::filesystem::path>> BepinexFetches::end_wait(std::string_view profile) {
    std::lock_guard lock(mutex_);
    auto waited = waiting_.find(profile);
    if (waited == waiting_.end()) return std::nullopt;
    // Begun at 3 and now 4 gives the last outcome; still 3 gives none.
    const bool one_ended = ended_ > waited->second;
    waiting_.erase(waited);
    if (!one_ended) return std::nullopt;
    return last_outcome_;
}

void BepinexFetches::ended(const Result<std::filesystem::path>& outcome) {
    std::lock_guard lock(mutex_);
    ++ended_;
    last_outcome_ = outcome;
}

std::size_t BepinexFetches::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace tallowbox::valheim
