// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

type Calls = { command: string; args: unknown }[];

/** The bridge modules read the shell marker once when loaded, so each case loads them afresh. */
async function loadBridge(shell?: (command: string, args: unknown) => Promise<unknown>) {
  vi.resetModules();
  const calls: Calls = [];
  if (shell) {
    window.__TALLOWBOX__ = {
      inShell: true,
      invoke: (command, args) => {
        calls.push({ command, args });
        return shell(command, args);
      },
    };
  }
  const [valheim, kenshi, profileDelete, links, app] = await Promise.all([
    import("./games/valheim/commands"),
    import("./games/kenshi/commands"),
    import("./bridge/profileDelete"),
    import("./bridge/links"),
    import("./bridge/app"),
  ]);
  return {
    calls,
    valheim,
    kenshi,
    profileDelete: profileDelete.profileDelete,
    links,
    app,
  };
}

afterEach(() => {
  delete window.__TALLOWBOX__;
  window.localStorage.clear();
  vi.restoreAllMocks();
});

describe("in the browser preview", () => {
  type Bridge = Awaited<ReturnType<typeof loadBridge>>;
  it.each<[string, (bridge: Bridge) => Promise<unknown>, string]>([
    ["Valheim discovery", ({ valheim }) => valheim.discover(), "Valheim inspection"],
    ["the Valheim folder picker", ({ valheim }) => valheim.selectDirectory(), "Valheim inspection"],
    [
      "a Valheim launch",
      ({ valheim }) =>
        valheim.launch({ installationPath: "/v", profileId: "p", packId: null, mode: "vanilla", profileName: "P" }),
      "Valheim inspection",
    ],
    ["the Kenshi mod folder picker", ({ kenshi }) => kenshi.selectModFolder(), "Kenshi inspection"],
    ["the Kenshi folder picker", ({ kenshi }) => kenshi.selectDirectory(), "Kenshi inspection"],
    ["a profile delete", ({ profileDelete }) => profileDelete.deleteWorkspace("kenshi", "p"), "Profile delete"],
  ])("answers %s with its set's NATIVE_REQUIRED", async (_, operation, set) => {
    expect(await operation(await loadBridge())).toEqual({
      ok: false,
      error: { code: "NATIVE_REQUIRED", message: `${set} is available in the desktop application.` },
    });
  });

  it("keeps the state text in browser storage and answers the preview app_info", async () => {
    const { app } = await loadBridge();
    expect(await app.loadStateText()).toBeNull();
    await app.saveStateText("{}");
    expect(window.localStorage.getItem("tallowbox.desktop.preview.v1")).toBe("{}");
    expect(await app.appInfo()).toEqual({
      version: "0.1.8",
      dataDir: "Browser preview storage (separate from desktop)",
      logDir: "Native logs available in the desktop application",
    });
  });

  it("opens links in a new tab without opener or referrer", async () => {
    const { links } = await loadBridge();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await links.openExternalLink("  HTTPS://example.test/a  ");
    expect(open).toHaveBeenCalledWith("HTTPS://example.test/a", "_blank", "noopener,noreferrer");
  });
});

describe("inside the shell", () => {
  it("sends optional arguments as null, never leaves them out", async () => {
    const added = { alreadyInstalled: false, kind: "plugins", pluginFolders: ["A"] };
    const { valheim, calls } = await loadBridge(async () => added);
    const release = { contentSha256: null, sizeBytes: null, packageSlug: null };
    expect(
      await valheim.installCatalogRelease({ profileId: "p", downloadUrl: "https://x.test/a.zip", ...release }),
    ).toEqual({ ok: true, value: added });
    await valheim.launch({
      installationPath: "/games/Valheim",
      profileId: "p",
      packId: null,
      mode: "profile",
      profileName: "Main",
    });
    expect(calls).toEqual([
      {
        command: "install_valheim_catalog_release",
        args: {
          profileId: "p",
          downloadUrl: "https://x.test/a.zip",
          contentSha256: null,
          sizeBytes: null,
          packageSlug: null,
        },
      },
      {
        command: "launch_valheim",
        args: {
          installationPath: "/games/Valheim",
          profileId: "p",
          packId: null,
          mode: "profile",
          profileName: "Main",
        },
      },
    ]);
  });

  it.each([
    [
      "a command error keeps its code and message",
      { code: "STATE_LOCK", message: "State is unavailable." },
      { code: "STATE_LOCK", message: "State is unavailable." },
    ],
    [
      "a plain-text refusal becomes LOCAL_STATE",
      "Command x not allowed by ACL",
      { code: "LOCAL_STATE", message: "Command x not allowed by ACL" },
    ],
  ])("%s", async (_, rejection, error) => {
    const { kenshi } = await loadBridge(() => Promise.reject(rejection));
    expect(await kenshi.discover()).toEqual({ ok: false, error });
  });

  it("reads an answer with its command's shape, and refuses one that does not fit", async () => {
    const status = { running: true, profileId: "p", method: "steam", extra: 1 };
    const fits = await loadBridge(async () => status);
    expect(await fits.kenshi.sessionStatus()).toEqual({
      ok: true,
      // Unknown keys dropped; a key this answer lacks read as its default.
      value: { running: true, profileId: "p", method: "steam", launching: false },
    });
    const misfit = await loadBridge(async () => ({ running: "yes" }));
    expect(await misfit.kenshi.sessionStatus()).toEqual({
      ok: false,
      error: { code: "LOCAL_STATE", message: "The desktop application answered in an unexpected form." },
    });
  });

  it("asks the folder picker with its title", async () => {
    const { kenshi, calls } = await loadBridge(async () => "/mods/a");
    expect(await kenshi.selectPackFolder()).toEqual({ ok: true, value: "/mods/a" });
    expect(calls[0]).toEqual({
      command: "plugin:dialog|open",
      args: {
        options: {
          directory: true,
          multiple: false,
          title: "Select a Kenshi pack folder (mod subfolders, optional mods.cfg or loadorder.txt)",
        },
      },
    });
  });

  it("refuses links that are not http(s) and hands the rest to the native link rule", async () => {
    const { links, calls } = await loadBridge(async () => null);
    for (const link of [
      "ftp://example.test/",
      "mailto:someone@example.test",
      "https://good.example@evil.example/",
      "https://example.test/\u0000x",
    ]) {
      await expect(links.openExternalLink(link)).rejects.toThrow("Only http(s) links can open outside the app.");
    }
    await links.openExternalLink("");
    await links.openExternalLink("HTTPS://example.test/");
    expect(calls).toEqual([{ command: "open_external_url", args: { url: "HTTPS://example.test/" } }]);
  });
});
