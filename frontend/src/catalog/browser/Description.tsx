import { type MouseEvent, useMemo } from "react";
import { openExternalLink } from "../../bridge/links";
import { renderDescription } from "../markdown";

/** A rendered write-up; its links leave through the link opener instead of moving the page. */
export function Description({ markdown }: { markdown: string }) {
  const html = useMemo(() => renderDescription(markdown), [markdown]);
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const anchor = event.target instanceof Element ? event.target.closest("a") : null;
    if (!anchor) return;
    event.preventDefault();
    openExternalLink(anchor.getAttribute("href") ?? "").catch((failure: unknown) =>
      console.warn("Link not opened:", failure),
    );
  };
  // biome-ignore lint/security/noDangerouslySetInnerHtml: the page's own renderer wrote this HTML, escaping all text and writing only its own elements and checked addresses
  // biome-ignore lint/a11y/useKeyWithClickEvents: the clicks caught are the links' own, which Enter fires too
  // biome-ignore lint/a11y/noStaticElementInteractions: the element only hears its links' clicks
  return <div className="project-description" onClick={onClick} dangerouslySetInnerHTML={{ __html: html }} />;
}
