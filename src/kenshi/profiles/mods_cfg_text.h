#pragma once
// The text rules of Kenshi load-order files (a profile's mods.cfg, the game's data/mods.cfg, a
// pack's load order): lines, module names, and the form the files are written in. Module names
// compare ignoring ASCII case everywhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tallowbox::kenshi {

// A trimmed line starting with "#" is a comment: every reader of these files passes over it, and
// check_module_name refuses a name starting with "#", so no module is ever written as one.
bool is_mods_cfg_comment(std::string_view trimmed_line);

// The text after the byte-order marks it starts with: an editor that saves "UTF-8 with BOM" puts one
// there, and it is no part of the first name.
std::string_view mods_cfg_body(std::string_view text);

// A line trimmed of Unicode white space and of byte-order marks at its start: files joined from
// two saved "with BOM" carry a mark at the start of a later line, and it is no part of the name.
std::string_view trim_mods_cfg_line(std::string_view line);

// The lines of the body that are not blank once trimmed by trim_mods_cfg_line, trimmed, in file
// order; comment lines included. Lines end at LF.
std::vector<std::string_view> mods_cfg_trimmed_lines(std::string_view text);

// The trimmed lines that are not comments.
std::vector<std::string_view> mods_cfg_entry_lines(std::string_view text);

std::uint64_t count_mods_cfg_entries(std::string_view text);

// One LF after each name; nothing at all for no names.
std::string mods_cfg_written_form(const std::vector<std::string>& names);

// The one rule for a module name (trimmed already) that every writer of these files applies and
// every install checks before it copies: UTF-8 text (a name that is not would be written as one
// that matches no file), no control character (it would split a line), a ".mod" file name
// without "/", "\" or ":", not starting with "#" (it would be read back as a comment).
// MOD_MODULE_INVALID with the rule the name breaks.
Result<void> check_module_name(std::string_view name);

// check_module_name as a test that logs nothing: whether a trimmed line of a load order is a module
// or a line kept as the player wrote it.
bool is_module_name(std::string_view name);

// The modules of a load order, top to bottom: its trimmed lines that are module names, the first of
// those equal ignoring ASCII case. What the page lists, and what a new order replaces.
std::vector<std::string_view> mods_cfg_modules(std::string_view text);

// The written form of `text` with its modules replaced by `modules` (normalized). Every other line
// (a comment, a line that names no module) is the player's and stays: below as many modules as
// stood above it and are still listed, so a reorder leaves it in its place and a removal closes up
// around it.
std::string mods_cfg_with_modules(std::string_view text, const std::vector<std::string>& modules);

// Trimmed by trim_mods_cfg_line, blank entries skipped, each passing check_module_name, the first spelling kept of
// names equal ignoring ASCII case. The first bad entry fails the call with MOD_MODULE_INVALID.
Result<std::vector<std::string>> normalize_module_names(const std::vector<std::string>& entries);

}  // namespace tallowbox::kenshi
