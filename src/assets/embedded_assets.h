#pragma once
// The page's files compiled into the program. Each page library made by tallowbox_embed_page
// (cmake/embed_page.cmake) defines this function; a program links exactly one of them.

#include "assets/frontend_assets.h"

namespace tallowbox {

FrontendAssets embedded_frontend_assets();

}  // namespace tallowbox
