import { Settings } from "lucide-react";
import { useState } from "react";
import { useFrame } from "../FrameContext";
import { PageHeading } from "./PageHeading";
import { updateStatusLine } from "./updateStatus";

export function SettingsPage() {
  const { appInfo, update } = useFrame();
  const [checking, setChecking] = useState(false);
  const recheck = async () => {
    setChecking(true);
    try {
      await update.recheck();
    } finally {
      setChecking(false);
    }
  };
  return (
    <div className="page">
      <PageHeading eyebrow="APPLICATION" title="Settings" text="Your preferences, stored on this device." icon={<Settings size={22} />} />
      <section className="settings-section" aria-label="Updates">
        <h2>Updates</h2>
        <div className="settings-row">
          <div>
            <strong>Check for updates</strong>
            <p>
              The launcher also checks automatically when it opens. This button rechecks the published version channel now. An update notice never
              blocks Play.
            </p>
            {update.check && <p className="settings-value">{updateStatusLine(update.check)}</p>}
          </div>
          <button type="button" className="button" disabled={!appInfo || checking} onClick={() => void recheck()}>
            {checking ? "Checking…" : "Check for updates"}
          </button>
        </div>
      </section>
    </div>
  );
}
