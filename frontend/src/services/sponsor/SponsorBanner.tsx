import { Info } from "lucide-react";
import { type RefObject, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Tooltip } from "../../ui/Tooltip";
import { origins } from "../origins";
import { startConsentSignal } from "./consent";
import { FRAME_SANDBOX, type FrameStatus, REFRESH_MESSAGE, STATUS_KEY, sponsorFrameDocument } from "./sponsorFrame";
import { bannerSize, type Placement } from "./sponsorRules";

// Placement tags issued by the advertising service.
const TAGS: Record<Placement, string> = {
  "desktop-launcher-banner": "tb_5c1e8a93d07f264b1e",
  "console-popup": "tb_a94f02c7e6b3185d70",
};
const REFRESH_MS = 30_000;
const INFO = "New inventory serves only CPA (pay-per-checkout) demand until it has proven clean traffic.";

type Status = "loading" | FrameStatus;

function useParentWidth(ref: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const parent = ref.current?.parentElement;
    if (!parent || typeof ResizeObserver === "undefined") return undefined;
    const observer = new ResizeObserver(() => setWidth(Math.floor(parent.getBoundingClientRect().width)));
    observer.observe(parent);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

/** One sponsor slot: the service renders inside a sandboxed frame; failures leave an empty box. */
export function SponsorBanner({ placement, className }: { placement: Placement; className?: string }) {
  const aside = useRef<HTMLElement>(null);
  const frame = useRef<HTMLIFrameElement>(null);
  const size = bannerSize(placement, useParentWidth(aside));
  const [status, setStatus] = useState<Status>("loading");
  const tag = TAGS[placement];

  useEffect(() => startConsentSignal(), []);

  // The listener is in place before the new frame can load: a frame that reports before an effect
  // would run leaves the slot loading for good.
  // biome-ignore lint/correctness/useExhaustiveDependencies(size.text): a new size loads a new frame, whose status is awaited again
  useLayoutEffect(() => {
    setStatus("loading");
    const onMessage = (event: MessageEvent) => {
      if (event.source !== frame.current?.contentWindow) return;
      const reported = (event.data as Record<string, unknown> | null)?.[STATUS_KEY];
      if (reported === "ready" || reported === "empty") setStatus(reported);
    };
    window.addEventListener("message", onMessage);
    return () => window.removeEventListener("message", onMessage);
  }, [size.text]);

  useEffect(() => {
    if (status !== "ready") return undefined;
    const timer = window.setInterval(() => {
      if (document.visibilityState !== "hidden") frame.current?.contentWindow?.postMessage(REFRESH_MESSAGE, "*");
    }, REFRESH_MS);
    return () => window.clearInterval(timer);
  }, [status]);

  const box = { width: size.width, maxWidth: "100%", height: size.height };
  return (
    <aside
      ref={aside}
      aria-label="Sponsored"
      className={`sponsor-banner size-${size.text}${className ? ` ${className}` : ""}`}
      data-placement={placement}
      data-size={size.text}
      data-status={status}
    >
      <div className="sponsor-bar">
        <span>Sponsored</span>
        <Tooltip text={INFO} side="left">
          <button type="button" className="sponsor-info" aria-label={INFO}>
            <Info size={12} />
          </button>
        </Tooltip>
      </div>
      {/* A failed frame stays mounted but hidden; only a new size starts a new one. */}
      <iframe
        key={size.text}
        ref={frame}
        title="Sponsored content"
        className={status === "ready" ? "sponsor-frame" : "sponsor-frame pending"}
        sandbox={FRAME_SANDBOX}
        srcDoc={sponsorFrameDocument(origins.sponsor, tag, size)}
        style={box}
        hidden={status === "empty"}
      />
      {status === "empty" && <div className="sponsor-empty" data-empty="true" aria-hidden="true" style={box} />}
    </aside>
  );
}
