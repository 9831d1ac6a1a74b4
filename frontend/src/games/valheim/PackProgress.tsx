import { useEffect, useRef, useState } from "react";
import { type PackStep, packWorkingLine } from "./packRules";

/** The running pack install's step and time, so a long copy shows that it is working. */
export function PackProgress({ step, startedAt }: { step: PackStep; startedAt: number }) {
  const [now, setNow] = useState(() => Date.now());
  const line = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    // The form can be taller than a small window; the line the user waits on is brought into view.
    line.current?.scrollIntoView?.({ block: "nearest" });
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  return (
    <p ref={line} className="field-help" role="status">
      {packWorkingLine(step, (now - startedAt) / 1000)}. A pack copy cannot be stopped part-way; Cancel comes back when
      it ends.
    </p>
  );
}
