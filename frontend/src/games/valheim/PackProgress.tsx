import { useEffect, useState } from "react";
import { type PackStep, packWorkingLine } from "./packRules";

/** The running pack install's step and time, so a long copy shows that it is working. */
export function PackProgress({ step, startedAt }: { step: PackStep; startedAt: number }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  return (
    <p className="field-help" role="status">
      {packWorkingLine(step, (now - startedAt) / 1000)}. A pack copy cannot be stopped part-way; Cancel comes back when it ends.
    </p>
  );
}
