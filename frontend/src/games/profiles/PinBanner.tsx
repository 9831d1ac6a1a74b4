import { useState } from "react";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { mismatchTexts, showsMismatchBanner } from "../../state/pins";
import { useWorkspace } from "../workspace/WorkspaceContext";

/** "Connected game build changed": shown on an open profile whose pin differs from the connected build. */
export function PinBanner({ profile }: { profile: Profile }) {
  const { actions } = useFrame();
  const { connector, dismissals, dismissPin } = useWorkspace();
  const [confirming, setConfirming] = useState(false);
  const inspection = connector.inspection;
  if (!inspection || !showsMismatchBanner(profile, inspection, dismissals)) return null;
  const texts = mismatchTexts(profile, inspection);

  const confirm = async () => {
    if (await actions.updatePin(profile.id)) dismissPin(profile);
    setConfirming(false);
  };

  return (
    <div className="pin-banner" role="status">
      <strong>{texts.title}</strong>
      <p>{texts.body}</p>
      {texts.pinned && <p className="pin-banner-pinned">{texts.pinned}</p>}
      {confirming ? (
        <>
          <p>
            Updating rewrites this profile's Steam build pin to the connected install. Mods made for the older pin may
            break.
          </p>
          <div className="banner-actions">
            <button type="button" className="button primary" onClick={() => void confirm()}>
              Confirm update
            </button>
            <button type="button" className="button" onClick={() => setConfirming(false)}>
              Cancel
            </button>
          </div>
        </>
      ) : (
        <div className="banner-actions">
          <button type="button" className="button" onClick={() => dismissPin(profile)}>
            Keep current
          </button>
          <button type="button" className="button primary" onClick={() => setConfirming(true)}>
            Update this profile
          </button>
        </div>
      )}
    </div>
  );
}
