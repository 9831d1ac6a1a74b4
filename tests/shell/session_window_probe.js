// Run in the main window's page by the shell probe: the live session window through the bridge.
// Its answer is checked by display_test.sh.
const b = window.__TALLOWBOX__;
const call = (c, a) => b.invoke(c, a).then((v) => ({ ok: v }), (e) => ({ err: e }));
return {
  opened: await call("open_valheim_session_window", { profileName: " Probe " }),
  reopened: await call("open_valheim_session_window", { profileName: "" }),
  dismissed: await call("dismiss_valheim_session_window", {}),
  dismissedAgain: await call("dismiss_valheim_session_window", {}),
};
