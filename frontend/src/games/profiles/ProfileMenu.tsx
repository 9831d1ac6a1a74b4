import { MoreHorizontal } from "lucide-react";
import { type ReactNode, useState } from "react";
import { Popover } from "../../ui/Popover";
import { usePopover } from "../../ui/usePopover";
import type { Profile } from "../../state/schemas";
import { type ProfileDialog, ProfileDialogs, useProfileDialogRequest } from "./ProfileDialogs";

/**
 * A profile's actions menu: the view's own items first (each given the menu's close), then rename
 * and delete; delete waits while the profile is busy. An open profile's menu opens their dialogs
 * itself; a card's names its profile (a page holds many) and hands the dialogs to its list.
 */
export function ProfileMenu({
  profile,
  deleteBlocked,
  items,
  onDialog,
}: {
  profile: Profile;
  deleteBlocked: boolean;
  items?: (close: () => void) => ReactNode;
  onDialog?(dialog: ProfileDialog): void;
}) {
  const menu = usePopover<HTMLDivElement>();
  const [dialog, setDialog] = useState<ProfileDialog | null>(null);
  const ownRequest = useProfileDialogRequest(setDialog);
  const request = onDialog ?? ownRequest;
  const { close } = menu;
  return (
    <>
      <div className="popover-host" ref={menu.ref}>
        <button
          type="button"
          className="icon-button"
          aria-label={onDialog ? `More actions for ${profile.name}` : "More profile actions"}
          aria-haspopup="menu"
          aria-expanded={menu.open}
          onClick={menu.toggle}
        >
          <MoreHorizontal size={16} />
        </button>
        {menu.open && (
          <Popover
            state={menu}
            className="popover menu"
            role="menu"
            label={onDialog ? `Actions for ${profile.name}` : "Profile actions"}
          >
            {items?.(close)}
            <button type="button" role="menuitem" onClick={() => (close(), request({ kind: "rename", profile }))}>
              Rename profile
            </button>
            <button
              type="button"
              role="menuitem"
              className="danger"
              disabled={deleteBlocked}
              onClick={() => (close(), request({ kind: "delete", profile }))}
            >
              Delete profile
            </button>
          </Popover>
        )}
      </div>
      {!onDialog && <ProfileDialogs dialog={dialog} onClose={() => setDialog(null)} />}
    </>
  );
}
