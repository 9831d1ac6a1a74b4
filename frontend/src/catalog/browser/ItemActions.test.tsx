// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ItemActions } from "./ItemActions";
import type { BrowserMode } from "./mode";
import type { AddActions, AddRequest } from "./useAddActions";

const request = (address: string | null): AddRequest => ({
  key: "k",
  name: "Item",
  address,
  contentSha256: null,
  sizeBytes: null,
  packageSlug: null,
  runtimeText: true,
});
const adds = (busy = false, note = "", confirming = false): AddActions => ({
  busy: () => busy,
  confirming: () => confirming,
  note: () => note,
  add: async () => undefined,
});
const addMode = (profileId: string | null): BrowserMode => ({
  action: "add",
  profileId,
  installed: () => false,
  install: async () => ({ ok: true, value: { alreadyInstalled: false, runtime: null, folders: [] } }),
});
const DOWNLOAD: BrowserMode = { action: "download" };
const FILE = "https://files.example/a.zip";

describe("item actions", () => {
  afterEach(cleanup);

  it.each<
    [
      string,
      BrowserMode,
      string | null,
      boolean,
      { page?: boolean; tool?: boolean; busy?: boolean; confirming?: boolean },
      string,
    ]
  >([
    ["installed in add mode", addMode("p"), FILE, true, {}, "Installed"],
    ["add with a file", addMode("p"), FILE, false, {}, "button:Add"],
    ["adding", addMode("p"), FILE, false, { busy: true }, "button:Adding…"],
    ["an unverified package pressed once", addMode("p"), FILE, false, { confirming: true }, "button:Add unverified"],
    ["download with a file", DOWNLOAD, FILE, false, {}, "link:Download"],
    ["download without a file", DOWNLOAD, null, false, {}, "The public download address is not configured yet."],
    ["a tool tile with nothing to add opens its listing", addMode("p"), null, false, { tool: true }, "button:Add"],
    [
      "a page in add mode without a file",
      addMode("p"),
      null,
      false,
      { page: true },
      "No hosted file yet. Open plugins folder on the profile and drop the library in manually.",
    ],
    ["a page in add mode without a profile links the file", addMode(null), FILE, false, { page: true }, "link:Add"],
  ])("%s", (_, mode, address, installed, options, expected) => {
    render(
      <ItemActions
        mode={mode}
        adds={adds(options.busy, "", options.confirming)}
        request={request(address)}
        installed={installed}
        page={options.page}
        onOpenListing={options.tool ? () => undefined : undefined}
      />,
    );
    const [role, name] = expected.includes(":") ? expected.split(":") : [null, expected];
    if (role === "button" || role === "link") expect(screen.getByRole(role, { name })).toBeTruthy();
    else expect(screen.getByText(name ?? "")).toBeTruthy();
  });

  it("shows the note of the last add under the button", () => {
    render(
      <ItemActions mode={addMode("p")} adds={adds(false, "Added Jotunn.")} request={request(FILE)} installed={false} />,
    );
    expect(screen.getByRole("status").textContent).toBe("Added Jotunn.");
  });
});
