/*
 * Holds the two scripts that carry a call from the page to the native handler and its reply back.
 * The page script numbers each call and sends it as a request event; the relay posts only the text
 * to the handler and returns the reply in an event led by the same number. Event names and this
 * format must match in both.
 */
#include "webview/bridge_scripts.h"

namespace tallowbox::webview {

// Each call waits in pending under its number until its reply comes, so a reply with an unknown or
// already answered number is dropped. A second run in the same window returns at once, since the
// property cannot be defined anew.
std::string_view page_bridge_script() {
    return R"JS((() => {
  if (window.__TALLOWBOX__) return;
  const pending = new Map();
  let nextId = 0;
  document.addEventListener("tallowbox:reply", (event) => {
    if (typeof event.detail !== "string") return;
    const cut = event.detail.indexOf("\n");
    if (cut < 0) return;
    const id = Number(event.detail.slice(0, cut));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const text = event.detail.slice(cut + 1);
    let reply;
    try { reply = JSON.parse(text); } catch { reply = { ok: false, refusal: text }; }
    if (reply.ok) call.resolve(reply.value);
    else call.reject("error" in reply ? reply.error : reply.refusal);
  });
  function invoke(command, args = {}) {
    return new Promise((resolve, reject) => {
      const id = ++nextId;
      pending.set(id, { resolve, reject });
      const text = String(command) + "\n" + JSON.stringify(args ?? {});
      document.dispatchEvent(new CustomEvent("tallowbox:request", { detail: JSON.stringify({ id, text }) }));
    });
  }
  Object.defineProperty(window, "__TALLOWBOX__", {
    value: Object.freeze({ inShell: true, invoke }),
    enumerable: false, configurable: false, writable: false,
  });
})();)JS";
}

// A failed post is answered as a refusal, so the page's promise is rejected instead of staying
// pending.
std::string_view relay_script() {
    return R"JS((() => {
  const handler = window.webkit.messageHandlers.tallowbox;
  const answer = (id, reply) => document.dispatchEvent(
    new CustomEvent("tallowbox:reply", { detail: String(id) + "\n" + String(reply) }));
  document.addEventListener("tallowbox:request", (event) => {
    let request;
    try { request = JSON.parse(event.detail); } catch { return; }
    if (typeof request.text !== "string") return;
    handler.postMessage(request.text).then(
      (reply) => answer(request.id, reply),
      (error) => answer(request.id, JSON.stringify({ ok: false, refusal: String(error && error.message || error) })));
  });
})();)JS";
}

}  // namespace tallowbox::webview
