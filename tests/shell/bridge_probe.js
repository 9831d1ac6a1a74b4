// Run in the main window's page by the shell probe; its answer is checked by display_test.sh.
const b = window.__TALLOWBOX__;
const call = (c, a) => b.invoke(c, a).then((v) => ({ ok: v }), (e) => ({ err: e }));
const frame = await new Promise((resolve) => {
  window.addEventListener("message", (e) => resolve(e.data), { once: true });
  const f = document.createElement("iframe");
  f.setAttribute("sandbox", "allow-scripts");
  f.srcdoc = "<script>parent.postMessage(typeof window.__TALLOWBOX__ + ' ' + typeof window.webkit, '*')<\/script>";
  document.body.appendChild(f);
});
// Leaving the application's origin: a file (as a dropped file would) and a new window.
const page = location.href;
location.href = "file:///etc/hostname";
const opened = window.open("http://example.invalid/", "_blank");
await new Promise((resolve) => setTimeout(resolve, 1000));
return {
  stayed: location.href === page,
  opened: opened === null,
  inShell: b.inShell,
  title: document.title,
  pageWebkit: typeof window.webkit,
  appInfo: await call("app_info", {}),
  store: await call("store_published_re_kenshi_catalog", { catalog: {} }),
  maximize: await call("plugin:window|maximize", {}),
  lab: await call("list_test_lab_scenarios", {}),
  isMax: await call("plugin:window|is_maximized", {}),
  version: await call("plugin:app|version", {}),
  unsupported: await call("plugin:menu|new", {}),
  frame,
};
