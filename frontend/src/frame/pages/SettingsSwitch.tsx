import type { ReactNode } from "react";
import { useFrame } from "../../context/FrameContext";
import { type SwitchKey, switchTicked, withSwitch } from "./libraryRules";
import { busyControl } from "../../ui/busyControl";

/**
 * A settings check box drawn from the stored document: a failed save leaves the document as it
 * was, so the box shows the stored value again by itself.
 */
export function SettingsSwitch({
  setting,
  title,
  children,
}: {
  setting: SwitchKey;
  title: string;
  children: ReactNode;
}) {
  const { store } = useFrame();
  const ticked = switchTicked(store.state.settings, setting);
  return (
    <label className="settings-row settings-switch">
      <div>
        <strong>{title}</strong>
        {children}
      </div>
      <input
        type="checkbox"
        className="switch"
        data-setting={setting}
        checked={ticked}
        {...busyControl(store.saving)}
        onChange={(event) => {
          const next = event.currentTarget.checked;
          void store.update((doc) => ({ ...doc, settings: withSwitch(doc.settings, setting, next) }));
        }}
      />
    </label>
  );
}
