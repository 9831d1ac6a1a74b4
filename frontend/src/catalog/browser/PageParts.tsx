import { ArrowLeft, RefreshCw } from "lucide-react";
import { type ReactNode, useEffect, useRef } from "react";
import { imageSource } from "../addresses";
import { catalogConfig } from "../config";
import { initials } from "./labels";

export function BackButton({ label, onBack }: { label: string; onBack(): void }) {
  return (
    <button type="button" className="button catalog-back" onClick={onBack}>
      <ArrowLeft size={14} aria-hidden="true" /> {label}
    </button>
  );
}

export function PageToolbar({ backLabel, onBack, onRefresh }: { backLabel: string; onBack(): void; onRefresh(): void }) {
  return (
    <div className="listing-toolbar">
      <BackButton label={backLabel} onBack={onBack} />
      <button type="button" className="button" onClick={onRefresh}>
        <RefreshCw size={14} aria-hidden="true" /> Refresh
      </button>
    </div>
  );
}

interface ListingHeaderProps {
  name: string;
  iconUrl: unknown;
  eyebrow: string;
  summary: string;
  children?: ReactNode;
  actions: ReactNode;
}

export function ListingHeader({ name, iconUrl, eyebrow, summary, children, actions }: ListingHeaderProps) {
  const icon = imageSource(iconUrl, catalogConfig.makerOrigin);
  return (
    <header className="listing-header">
      {icon ? (
        <img className="listing-icon" src={icon} alt="" referrerPolicy="no-referrer" />
      ) : (
        <span className="listing-icon listing-initials" aria-hidden="true">
          {initials(name)}
        </span>
      )}
      <div className="listing-title">
        <div className="eyebrow">{eyebrow}</div>
        {/* The game's hero above holds the page's one level-1 heading. */}
        <h2 className="listing-name">{name}</h2>
        {summary && <p>{summary}</p>}
        {children}
      </div>
      <div className="listing-actions">{actions}</div>
    </header>
  );
}

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="listing-section" aria-label={title}>
      <h2>{title}</h2>
      {children}
    </section>
  );
}

export function Fact({ term, children }: { term: string; children: ReactNode }) {
  return (
    <div className="listing-fact">
      <dt>{term}</dt>
      <dd>{children}</dd>
    </div>
  );
}

export function Tags({ values }: { values: string[] }) {
  if (values.length === 0) return null;
  return (
    <div className="listing-tags">
      {values.map((value) => (
        <span key={value} className="badge">
          {value}
        </span>
      ))}
    </div>
  );
}

/** The root of a listing or release page; it comes into view when it opens and again once its content is in. */
export function PageRoot({ settled, children }: { settled: boolean; children: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    ref.current?.scrollIntoView?.({ block: "start" });
  }, [settled]);
  return (
    <div className="listing-page" ref={ref}>
      {children}
    </div>
  );
}
