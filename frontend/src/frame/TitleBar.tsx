import { AccountMenu } from "./AccountMenu";
import { useFrame } from "../context/FrameContext";
import { Notifications } from "./Notifications";
import { WindowButtons } from "./WindowButtons";

const WORDMARK = "/brand/tallowbox-logo-horizontal.svg";

// The bar, the brand area and the gap are drag regions: a press directly on them moves the window.

/** The title bar of the startup pages: the wordmark (not a button) and the window buttons. */
export function StartupTitleBar() {
  return (
    <header className="app-titlebar" data-drag-region>
      <div className="titlebar-brand" data-drag-region>
        <img className="titlebar-wordmark" src={WORDMARK} alt="tallowbox" draggable={false} />
      </div>
      <div className="titlebar-gap" data-drag-region />
      <div className="titlebar-actions">
        <WindowButtons />
      </div>
    </header>
  );
}

export function TitleBar() {
  const { actions, update } = useFrame();
  return (
    <header className="app-titlebar" data-drag-region>
      <div className="titlebar-brand" data-drag-region>
        <button type="button" className="brand-button" aria-label="Home" onClick={() => actions.showArea("home")}>
          <img className="titlebar-wordmark" src={WORDMARK} alt="tallowbox" draggable={false} />
        </button>
      </div>
      <div className="titlebar-gap" data-drag-region />
      <div className="titlebar-actions">
        {update.check?.status === "update-available" && (
          <button type="button" className="update-chip" onClick={() => actions.showArea("settings")}>
            Update available
          </button>
        )}
        <Notifications />
        <AccountMenu />
        <WindowButtons />
      </div>
    </header>
  );
}
