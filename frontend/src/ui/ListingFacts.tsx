import type { ReactNode } from "react";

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
