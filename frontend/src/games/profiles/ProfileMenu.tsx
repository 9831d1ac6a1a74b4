import { MoreHorizontal } from "lucide-react";
import { type ReactNode, useState } from "react";
import { Popover } from "../../ui/Popover";
import { usePopover } from "../../ui/usePopover";
import type { Profile } from "../../state/schemas";
import type { ProfileDialog } from "./ProfileCard";
import { ProfileDialogs, useProfileDialogRequest } from "./ProfileDialogs";

/**
 * "More profile actions" of an open profile: the view's own items first (each given the menu's
 * close), then rename and delete with their dialogs; delete waits while the profile is busy.
 */
export function ProfileMenu({
  profile,
  deleteBlocked,
  items,
}: {
  profile: Profile;
  deleteBlocked: boolean;
  items?: (close: () => void) => ReactNode;
}) {
  const menu = usePopover<HTMLDivElement>();
  const [dialog, setDialog] = useState<ProfileDialog | null>(null);
  const request = useProfileDialogRequest(setDialog);
  const { close } = menu;
  return (
    <>
      <div className="popover-host" ref={menu.ref}>
        <button
          type="button"
          className="icon-button"
          aria-label="More profile actions"
          aria-haspopup="menu"
          aria-expanded={menu.open}
          onClick={menu.toggle}
        >
          <MoreHorizontal size={16} />
        </button>
        {menu.open && (
          <Popover state={menu} className="popover menu" role="menu" label="Profile actions">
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
      <ProfileDialogs dialog={dialog} onClose={() => setDialog(null)} />
    </>
  );
}
