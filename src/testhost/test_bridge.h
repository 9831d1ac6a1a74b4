#pragma once
// The bridge the test host puts into the pages it serves over HTTP, in place of the shell's
// injected scripts: the same window.__TALLOWBOX__ = {inShell: true, invoke(command, args)}, frozen
// and fixed on the window, with invoke carried by POST /invoke. The answer {"ok": value} resolves,
// {"error": {...}} rejects with that object, {"refused": "text"} rejects with the plain text, as
// the shell's bridge does. With page settings the script also fixes
// window.__TALLOWBOX_TEST__ = {pageSettings: <object>} for test builds of the page.

#include <optional>
#include <string>
#include <string_view>

namespace tallowbox::testhost {

// "valheim-session" for the live session page, "main" for every other document.
std::string_view window_for_document(std::string_view served_path);

// The inline script; `page_settings` is the compact JSON text of an object.
std::string test_bridge_script(std::string_view window_label, const std::optional<std::string>& page_settings);

// The document with `<script>` + `script` + `</script>` placed where it runs before any of the
// page's scripts: right after the opening <head> tag, else before the first <script, else at the
// end.
std::string inject_script(std::string_view html, std::string_view script);

}  // namespace tallowbox::testhost
