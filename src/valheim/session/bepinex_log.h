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
// and trimmed: its first word, unless it is empty or the whole text is "BepInEx" (ASCII case
// ignored). Names repeat only once, ASCII case ignored; the first form met stays.
std::vector<std::string> loaded_plugins_from_log(std::string_view text);

bool chainloader_complete(std::string_view text);

// The expected names (in order, repeats kept) with no equal among the loaded ones, ASCII case
// ignored.
std::vector<std::string> find_missing_plugins(const std::vector<std::string>& expected,
                                              const std::vector<std::string>& loaded);

}  // namespace tallowbox::valheim
