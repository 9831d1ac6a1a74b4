#pragma once
// Lets the environment override the download endpoints while alive, as the test host does; the
// application never allows it.

#include "runtime/endpoints.h"

namespace tallowbox::testing {

class ScopedEndpointOverrides {
public:
    ScopedEndpointOverrides() { runtime::allow_endpoint_overrides(true); }
    ~ScopedEndpointOverrides() { runtime::allow_endpoint_overrides(false); }
    ScopedEndpointOverrides(const ScopedEndpointOverrides&) = delete;
    ScopedEndpointOverrides& operator=(const ScopedEndpointOverrides&) = delete;
};

}  // namespace tallowbox::testing
