import type { BannerSize } from "./sponsorRules";

// The sponsor's script runs inside a sandboxed frame without allow-same-origin: its document has
// an opaque origin of its own, so it cannot reach this page, its storage or the command bridge.
// The frame tells the page only its status, and the page only asks it to refresh.

export const SPONSOR_GLOBAL = "tbxAds";
export const SPONSOR_MARKER = "data-tbx-sponsor";
export const SPONSOR_SDK_VERSION = "v1";
export const FRAME_SANDBOX = "allow-scripts allow-popups allow-popups-to-escape-sandbox";

export type FrameStatus = "ready" | "empty";
export const STATUS_KEY = "tallowboxSponsor";
export const REFRESH_MESSAGE = "tallowbox-sponsor-refresh";

export function sdkUrl(origin: string, version: string | null = SPONSOR_SDK_VERSION): string {
  return `${origin.replace(/\/+$/, "")}${version ? `/sdk/${version}.js` : "/sdk.js"}`;
}

/** A value written into the frame's inline script: JSON that cannot close the script element. */
const literal = (value: unknown) => JSON.stringify(value).replace(/</g, "\\u003c");

/** The frame's whole document: a slot, and a loader that renders into it and reports back. */
export function sponsorFrameDocument(origin: string, tag: string, size: BannerSize): string {
  return `<!doctype html><html><head><meta charset="utf-8"><style>html,body{margin:0;height:100%;overflow:hidden;background:transparent}#slot{width:${size.width}px;max-width:100%;height:${size.height}px}</style></head><body><script>
(function () {
  var tag = ${literal(tag)}, sizes = ${literal(size.text)}, name = ${literal(SPONSOR_GLOBAL)};
  function report(status) { parent.postMessage({ ${STATUS_KEY}: status }, "*"); }
  var slot = null;
  function render() {
    try {
      if (slot) { window[name].destroy(slot); slot.remove(); }
      slot = document.createElement("div");
      slot.id = "slot";
      slot.setAttribute("data-tag", tag);
      slot.setAttribute("data-sizes", sizes);
      document.body.appendChild(slot);
      window[name].render(slot, { tag: tag, sizes: sizes });
      report("ready");
    } catch (e) { report("empty"); }
  }
  var script = document.createElement("script");
  script.async = true;
  script.crossOrigin = "anonymous";
  script.setAttribute(${literal(SPONSOR_MARKER)}, "1");
  script.src = ${literal(sdkUrl(origin))};
  script.onload = function () { window[name] && typeof window[name].render === "function" ? render() : report("empty"); };
  script.onerror = function () { report("empty"); };
  document.head.appendChild(script);
  window.addEventListener("message", function (event) {
    if (event.source === parent && event.data === ${literal(REFRESH_MESSAGE)}) render();
  });
})();
</script></body></html>`;
}
