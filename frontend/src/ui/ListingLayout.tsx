import { ArrowLeft, RefreshCw } from "lucide-react";
import { type ReactNode, useEffect, useRef } from "react";

export function BackButton({ label, onBack }: { label: string; onBack(): void }) {
  return (
    <button type="button" className="button catalog-back" onClick={onBack}>
      <ArrowLeft size={14} aria-hidden="true" /> {label}
    </button>
  );
}

export function PageToolbar({
  backLabel,
  onBack,
  onRefresh,
}: {
  backLabel: string;
  onBack(): void;
  onRefresh(): void;
}) {
  return (
    <div className="listing-toolbar">
      <BackButton label={backLabel} onBack={onBack} />
      <button type="button" className="button" onClick={onRefresh}>
        <RefreshCw size={14} aria-hidden="true" /> Refresh
      </button>
    </div>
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

/** The root of a listing or release page; it comes into view when it opens and again once its content is in. */
export function PageRoot({ settled, children }: { settled: boolean; children: ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  // biome-ignore lint/correctness/useExhaustiveDependencies(settled): comes into view again once the content is in
  useEffect(() => {
    ref.current?.scrollIntoView?.({ block: "start" });
  }, [settled]);
  return (
    <div className="listing-page" ref={ref}>
      {children}
    </div>
  );
}
