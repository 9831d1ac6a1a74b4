import { UserRound } from "lucide-react";
import { useState } from "react";

/** The account picture, or a circular user symbol when there is none or it fails to load. */
export function Avatar({ source, large = false }: { source: string | null; large?: boolean }) {
  const [failed, setFailed] = useState<string | null>(null);
  const className = large ? "avatar avatar-large" : "avatar";
  if (source === null || failed === source) {
    return (
      <span className={className} aria-hidden="true">
        <UserRound size={large ? 22 : 14} strokeWidth={1.9} />
      </span>
    );
  }
  return (
    <span className={className} aria-hidden="true">
      <img src={source} alt="" draggable={false} referrerPolicy="no-referrer" onError={() => setFailed(source)} />
    </span>
  );
}
