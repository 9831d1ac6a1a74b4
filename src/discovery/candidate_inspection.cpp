/*
 * Turns validation states into sort keys, lowest first; a value outside the named states ranks
 * with the invalid ones.
 */
#include "discovery/candidate_inspection.h"

namespace tallowbox {

int discovery_rank(ValidationState state) {
    switch (state) {
        case ValidationState::kValid: return 0;
        case ValidationState::kIncomplete: return 1;
        case ValidationState::kUnknown: return 2;
        case ValidationState::kInvalid: return 3;
    }
    return 3;
}

}  // namespace tallowbox
