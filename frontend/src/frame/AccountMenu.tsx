import { ChevronDown, CloudOff, Download, LayoutDashboard, LogIn, LogOut, Settings, UserRound, X } from "lucide-react";
import type { ReactNode } from "react";
import { useAccount } from "../account/AccountContext";
import { Avatar } from "../account/Avatar";
import { avatarSource, triggerLabels } from "../account/display";
import { origins } from "../services/origins";
import { useFrame } from "../context/FrameContext";
import { Popover } from "../ui/Popover";
import { Tooltip } from "../ui/Tooltip";
import { usePopover } from "../ui/usePopover";

interface EntryProps {
  icon: ReactNode;
  label: string;
  caption?: string;
  disabled?: boolean;
  onChoose?: () => void;
}

function Entry({ icon, label, caption, disabled = false, onChoose }: EntryProps) {
  return (
    <button type="button" role="menuitem" className="menu-item account-entry" disabled={disabled} onClick={onChoose}>
      {icon}
      <span className="account-entry-text">
        <span>{label}</span>
        {caption && <small>{caption}</small>}
      </span>
    </button>
  );
}

const siteCaption = origins.maker.replace(/^https?:\/\//i, "").replace(/\/$/, "");

/** The account trigger and its menu; choosing any entry closes it. */
export function AccountMenu() {
  const { actions } = useFrame();
  const account = useAccount();
  const { status } = account;
  const menu = usePopover<HTMLDivElement>();
  const { open } = menu;
  const labels = triggerLabels(status);
  const signedIn = status.kind === "signed-in";
  const picture = avatarSource(signedIn ? status.session : null, origins.maker);
  const choose = (run: () => unknown) => () => {
    menu.close();
    void run();
  };

  return (
    <div className="popover-host" ref={menu.ref}>
      <Tooltip text={labels.menuName} side="bottom" suppressed={open}>
        <button
          type="button"
          className="account-button"
          aria-haspopup="menu"
          aria-expanded={open}
          onClick={menu.toggle}
        >
          <Avatar source={picture} />
          <span className="account-labels">
            <strong className="account-name">{labels.label}</strong>
            <small className="account-line">{labels.line}</small>
          </span>
          <ChevronDown size={14} className="account-chevron" aria-hidden="true" />
        </button>
      </Tooltip>
      {open && (
        <Popover state={menu} className="popover account-popover" role="menu" label="User menu">
          <div className="account-summary">
            <Avatar source={picture} large />
            <div className="account-summary-text">
              <strong>{labels.menuName}</strong>
              {signedIn ? (
                <small>{labels.line}</small>
              ) : (
                <small className="account-offline">
                  <CloudOff size={12} aria-hidden="true" /> No account connected
                </small>
              )}
            </div>
          </div>
          {status.kind === "error" && (
            <p className="account-note error" role="status">
              {status.message}
            </p>
          )}
          {status.kind === "signing-in" && (
            <p className="account-note">Finish sign-in in your browser, then return here.</p>
          )}
          <div className="account-entries">
            {signedIn && (
              <Entry
                icon={<LogOut size={14} />}
                label="Sign out"
                caption="This device"
                onChoose={choose(account.signOut)}
              />
            )}
            {status.kind === "signing-in" && (
              <Entry
                icon={<X size={14} />}
                label="Cancel sign-in"
                caption="Stop waiting"
                onChoose={choose(account.cancelSignIn)}
              />
            )}
            {!signedIn && status.kind !== "signing-in" && (
              <Entry
                icon={<LogIn size={14} />}
                label="Sign in"
                caption={siteCaption}
                onChoose={choose(account.signIn)}
              />
            )}
            <Entry icon={<UserRound size={14} />} label="Profile" caption="On the website" disabled />
            <Entry icon={<LayoutDashboard size={14} />} label="Creator dashboard" caption="Unavailable" disabled />
            <Entry
              icon={<Download size={14} />}
              label="Downloads"
              caption="Queue"
              onChoose={choose(() => actions.showArea("downloads"))}
            />
            <Entry
              icon={<Settings size={14} />}
              label="Settings"
              onChoose={choose(() => actions.showArea("settings"))}
            />
          </div>
        </Popover>
      )}
    </div>
  );
}
