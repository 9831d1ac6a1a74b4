#pragma once
// The RE_Kenshi answers that more than one step of the catalog, the cache and the downloads gives.

#include "core/command_error.h"

namespace tallowbox::kenshi {

inline constexpr ErrorText kInvalidRuntimeVersion{"RUNTIME_VERSION", "The runtime version is invalid."};
inline constexpr ErrorText kUnsupportedCatalogFormat{"RUNTIME_CATALOG_VERSION",
                                                     "The runtime catalog uses an unsupported format."};
inline constexpr ErrorText kRuntimeCacheUncreatable{"RUNTIME_CACHE_WRITE",
                                                    "Cannot create the RE_Kenshi runtime cache."};
inline constexpr ErrorText kRuntimeDownloadsUnavailable{"RUNTIME_NETWORK",
                                                        "Cannot initialize secure runtime downloads."};

}  // namespace tallowbox::kenshi
