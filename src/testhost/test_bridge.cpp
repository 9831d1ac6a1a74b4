/*
 * Builds the inline script through which a served page sends its commands, and places it in the
 * page's HTML. test_bridge_script() fills the two placeholders of a fixed script with JSON text,
 * escaped first so that it cannot close the element; inject_script() wraps a script in its element
 * and finds the place by a plain text scan, not an HTML parse. The functions share no state beyond
 * constants.
 */
#include "testhost/test_bridge.h"

#include <algorithm>
#include <cctype>

#include "json/json.h"
#include "webview/app_context.h"

namespace tallowbox::testhost {
namespace {

constexpr std::string_view kBridgeScript = R"JS((() => {
  if (window.__TALLOWBOX__) return;
  const label = __LABEL__;
  async function invoke(command, args = {}) {
    let answer;
    try {
      const response = await fetch("/invoke", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ window: label, cmd: String(command), args: args ?? {} }),
      });
      answer = await response.json();
    } catch (error) {
      throw String(error && error.message || error);
    }
    if (answer && "ok" in answer) return answer.ok;
    if (answer && "error" in answer) throw answer.error;
    throw answer && typeof answer.refused === "string" ? answer.refused : "The request could not be read.";
  }
  Object.defineProperty(window, "__TALLOWBOX__", {
    value: Object.freeze({ inShell: true, invoke }),
    enumerable: false, configurable: false, writable: false,
  });
  const pageSettings = __PAGE_SETTINGS__;
  if (pageSettings !== undefined) {
    Object.defineProperty(window, "__TALLOWBOX_TEST__", {
      value: Object.freeze({ pageSettings }),
      enumerable: false, configurable: false, writable: false,
    });
  }
})();)JS";

// JSON text that stays inside an inline script: "<" only occurs within strings there, and its
// escape keeps "</script>" from ending the element.
std::string script_safe(std::string json_text) {
    std::string out;
    out.reserve(json_text.size());
    for (char c : json_text) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out += c;
        }
    }
    return out;
}

// The placeholder must be in the text: otherwise find() gives npos and replace() throws
// std::out_of_range.
void replace_once(std::string& text, std::string_view placeholder, std::string_view value) {
    text.replace(text.find(placeholder), placeholder.size(), value);
}

// The position of the first `<tag` (ASCII case ignored) that is followed by ">", "/" or white
// space, or npos.
std::size_t find_tag(std::string_view html, std::string_view tag) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (std::size_t at = 0; at + tag.size() + 1 < html.size(); ++at) {
        if (html[at] != '<') continue;
        auto name = html.substr(at + 1, tag.size());
        if (!std::equal(name.begin(), name.end(), tag.begin(), tag.end(),
                        [&](char a, char b) { return lower(a) == b; })) {
            continue;
        }
        char next = html[at + 1 + tag.size()];
        if (next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next))) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string_view window_for_document(std::string_view served_path) {
    // An exact comparison: a path with a query, such as "/session.html?x=1", gets the main label.
    return served_path == "/session.html" ? webview::kSessionWindowLabel : webview::kMainWindowLabel;
}

std::string test_bridge_script(std::string_view window_label, const std::optional<std::string>& page_settings) {
    std::string script(kBridgeScript);
    replace_once(script, "__LABEL__", script_safe(json::write_compact(std::string(window_label))));
    // Without settings the script compares undefined with undefined and leaves __TALLOWBOX_TEST__
    // undefined on the window.
    replace_once(script, "__PAGE_SETTINGS__", page_settings ? script_safe(*page_settings) : "undefined");
    return script;
}

// `script` goes in as it is, so it must not contain "</script>" itself. In "<html><head><title>"
// the tag is found at 6 and its ">" at 11, so the element goes in at 12.
std::string inject_script(std::string_view html, std::string_view script) {
    const std::string element = "<script>" + std::string(script) + "</script>";
    std::size_t at = html.size();
    if (auto head = find_tag(html, "head"); head != std::string_view::npos) {
        auto end = html.find('>', head);
        at = end == std::string_view::npos ? html.size() : end + 1;
    } else if (auto first_script = find_tag(html, "script"); first_script != std::string_view::npos) {
        at = first_script;
    }
    std::string out(html.substr(0, at));
    out += element;
    out += html.substr(at);
    return out;
}

}  // namespace tallowbox::testhost
