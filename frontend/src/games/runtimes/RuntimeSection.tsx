import type { ReactNode } from "react";
import type { RowTexts } from "./runtimeTexts";

/** One runtime's block: a heading with its text and badge or action, then its rows. */
export function RuntimeSection({
  title,
  text,
  aside,
  children,
}: {
  title: string;
  text: string;
  aside?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="runtime-section" aria-label={title}>
      <div className="runtime-section-head">
        <div>
          <h3>{title}</h3>
          <p>{text}</p>
        </div>
        {aside}
      </div>
      {children}
    </section>
  );
}

/** A labelled row: what it is, its state and a second line, and an optional badge or button. */
export function RuntimeRow({ label, texts, children }: { label: string; texts: RowTexts; children?: ReactNode }) {
  return (
    <div className="runtime-status">
      <span className="runtime-status-label">{label}</span>
      <div className="runtime-status-text">
        <strong>{texts.main}</strong>
        <span>{texts.line}</span>
      </div>
      {children && <div className="runtime-status-aside">{children}</div>}
    </div>
  );
}
