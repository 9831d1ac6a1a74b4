import { Download, Settings, UserRound } from "lucide-react";
import { useFrame } from "./FrameContext";
import { usePopover } from "./usePopover";

/** The account trigger and its menu; choosing any entry closes it. */
export function AccountMenu() {
  const { actions } = useFrame();
  const { open, setOpen, ref } = usePopover<HTMLDivElement>();
  const choose = (run: () => void) => () => {
    setOpen(false);
    run();
  };
  return (
    <div className="popover-host" ref={ref}>
      <button type="button" className="account-button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="avatar" aria-hidden="true">
          <UserRound size={14} strokeWidth={1.9} />
        </span>
        <span className="account-name">Account</span>
      </button>
      {open && (
        <div className="popover account-popover" role="menu" aria-label="User menu">
          <button type="button" role="menuitem" className="menu-item" onClick={choose(() => actions.showArea("settings"))}>
            <Settings size={14} /> Settings
          </button>
          <button type="button" role="menuitem" className="menu-item" onClick={choose(() => actions.showArea("downloads"))}>
            <Download size={14} /> Downloads
          </button>
        </div>
      )}
    </div>
  );
}
