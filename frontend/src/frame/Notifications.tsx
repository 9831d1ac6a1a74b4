import { Bell } from "lucide-react";
import { plural } from "../ui/plural";
import { Popover } from "../ui/Popover";
import { Tooltip } from "../ui/Tooltip";
import { useFrame } from "../context/FrameContext";
import { usePopover } from "../ui/usePopover";

const SHOWN_IN_POPOVER = 4;

export function Notifications() {
  const { navigation, actions } = useFrame();
  const popover = usePopover<HTMLDivElement>();
  const { open, setOpen } = popover;
  const warnings = navigation.inspection?.warnings ?? [];
  const count = warnings.length;
  const tooltip = count > 0 ? plural(count, "inspection warning") : "Notifications";
  const label = count > 0 ? `Notifications, ${plural(count, "warning")}` : "Notifications";

  const press = () => {
    if (count > 0) {
      actions.showWarnings();
      setOpen(true);
    } else {
      setOpen(!open);
    }
  };

  return (
    <div className="popover-host" ref={popover.ref}>
      <Tooltip text={tooltip} side="bottom" suppressed={open}>
        <button
          type="button"
          className={count > 0 ? "notifications-button attention" : "notifications-button"}
          aria-label={label}
          aria-haspopup={count > 0 ? "menu" : "dialog"}
          aria-expanded={open}
          onClick={press}
        >
          <Bell size={16} strokeWidth={1.8} />
          {count > 0 && <span className="attention-dot" aria-hidden="true" />}
        </button>
      </Tooltip>
      {open && (
        <Popover
          state={popover}
          className="popover notifications-popover"
          role={count > 0 ? "menu" : "dialog"}
          label="Notifications"
        >
          {count > 0 ? (
            <>
              <div className="popover-heading">{plural(count, "inspection warning")}</div>
              {warnings.slice(0, SHOWN_IN_POPOVER).map((warning, index) => (
                <button
                  type="button"
                  role="menuitem"
                  className="notification-item"
                  key={`${warning.code}-${index}`}
                  onClick={() => {
                    actions.showWarnings();
                    popover.close();
                  }}
                >
                  <strong>{warning.code}</strong>
                  <span>{warning.message}</span>
                </button>
              ))}
              <button
                type="button"
                role="menuitem"
                className="button"
                onClick={() => {
                  actions.showWarnings();
                  popover.close();
                }}
              >
                Show details
              </button>
            </>
          ) : (
            <div className="popover-empty">
              <strong>No notifications</strong>
              <p>Inspection warnings will appear here when they need attention.</p>
            </div>
          )}
        </Popover>
      )}
    </div>
  );
}
