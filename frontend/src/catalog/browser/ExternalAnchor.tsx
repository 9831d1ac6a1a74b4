import type { ReactNode } from "react";
import { openExternalLink } from "../../bridge/links";

/** A link that leaves the app through the link opener; the page itself never navigates. */
export function ExternalAnchor({
  href,
  className,
  children,
}: {
  href: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <a
      href={href}
      className={className}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(event) => {
        event.preventDefault();
        openExternalLink(href).catch((failure: unknown) => console.warn("Link not opened:", failure));
      }}
    >
      {children}
    </a>
  );
}
