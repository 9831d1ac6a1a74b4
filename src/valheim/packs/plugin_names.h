#pragma once
// The rules that name a plugin the same way wherever it shows up: in BepInEx's log ("Loading
// [Auto Fuel 1.3.0]"), as a pack's plugin folder ("RandyKnapp-AutoFuel-1.3.0", "Drop_That") and in
// its Thunderstore manifest.

#include <string>
#include <string_view>

namespace tallowbox::valheim {

// A word such as "1", "1.3.0", "0.9.2-beta" or "2.0.0+build": digits, then dots each followed by
// digits, then optionally a suffix starting with any other character. A bare number counts; a
// number with letters but no dot ("3D") does not.
bool looks_like_version(std::string_view word);

// The key two spellings of one plugin share: lower-cased (full Unicode mapping), then only a to z
// and 0 to 9 kept, so "Drop That!" and "Drop_That" both give "dropthat". The page's match of
// configuration files to plugins reduces names by the same rule.
std::string plugin_name_key(std::string_view name);

}  // namespace tallowbox::valheim
