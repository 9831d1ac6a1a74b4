import { busyControl } from "../../ui/busyControl";

/** Shown on a BepInEx profile whose workspace lacks the runtime, with the way to install it again. */
export function RuntimeMissingBanner({ installing, onInstall }: { installing: boolean; onInstall(): void }) {
  return (
    <div className="pin-banner" role="status" aria-label="BepInEx missing">
      <strong>BepInEx is not installed in this profile</strong>
      <p>
        Its mods cannot load and Play stays off until it is. Tallowbox can install it again from a local package or
        download it.
      </p>
      <div className="banner-actions">
        <button type="button" className="button primary" {...busyControl(installing)} onClick={onInstall}>
          {installing ? "Installing BepInEx…" : "Install BepInEx"}
        </button>
      </div>
    </div>
  );
}
