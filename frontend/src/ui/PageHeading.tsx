import type { ReactNode } from "react";

interface PageHeadingProps {
  eyebrow: string;
  title: string;
  text: string;
  icon?: ReactNode;
  action?: ReactNode;
}

export function PageHeading({ eyebrow, title, text, icon, action }: PageHeadingProps) {
  return (
    <div className="page-heading">
      <div className="page-heading-main">
        {icon && <div className="page-icon">{icon}</div>}
        <div>
          <div className="eyebrow">{eyebrow}</div>
          <h1>{title}</h1>
          <p>{text}</p>
        </div>
      </div>
      {action}
    </div>
  );
}

export function EmptyState({ title, text, children }: { title: string; text: string; children?: ReactNode }) {
  return (
    <div className="empty-state">
      <strong>{title}</strong>
      <p>{text}</p>
      {children}
    </div>
  );
}
