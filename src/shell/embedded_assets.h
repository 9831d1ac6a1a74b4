#pragma once
// The page's files compiled into the program (generated at build time by tools/embed_assets).

#include "assets/frontend_assets.h"

namespace tallowbox {

FrontendAssets embedded_frontend_assets();

}  // namespace tallowbox
