#pragma once
// What the session views read from BepInEx's LogOutput.log of a profile workspace: the plugins it
// has loaded so far and whether its chainloader finished. The log is re-read whole on every look
// (the page asks every second or two), so parsing is one pass with plain substring searches.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox::valheim {

// The whole file as UTF-8 text, without a size limit; a missing or unreadable file and bytes that
// are not UTF-8 all read as "". The game keeps writing, so the text may end mid-line.
std::string read_session_log_text(const std::filesystem::path& file);

// From each line's first "Loading [" up to the next "Loading [" or the line's end, cut at "]"
// and trimmed: BepInEx writes "Loading [<name> <version>]", and names have several words ("Auto
// Fuel 1.3.0"), so the name is the text before its last word when that word is a version (a
// leading "v" allowed), else the whole text. Nothing when it is empty or the whole text is "BepInEx" (ASCII case
// ignored). Names repeat only once, ASCII case ignored; the first form met stays.
std::vector<std::string> loaded_plugins_from_log(std::string_view text);

bool chainloader_complete(std::string_view text);

// The expected names (in order, repeats kept) that no loaded name matches. Folders and the log
// spell names differently ("Drop_That", "Drop That!"), so names match by their plugin_name_key;
// a name whose key is empty matches only a name equal to it ignoring ASCII case.
std::vector<std::string> find_missing_plugins(const std::vector<std::string>& expected,
                                              const std::vector<std::string>& loaded);

}  // namespace tallowbox::valheim
