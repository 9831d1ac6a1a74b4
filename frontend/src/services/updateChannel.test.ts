// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { checkForUpdate, dismissUpdate, isUpdateDismissed, readRemoteVersion, updateBannerText } from "./updateChannel";

const MAKER = "https://maker.test";

function answer(status: number, body: string) {
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => new Response(body, { status })),
  );
}

afterEach(() => {
  vi.unstubAllGlobals();
  window.sessionStorage.clear();
});

describe("update check", () => {
  it.each([
    ["a newer version", 200, '{"version":"v0.1.14"}', { status: "update-available" }],
    ["the same version", 200, '{"version":"0.1.13"}', { status: "up-to-date" }],
    [
      "a blank version",
      200,
      '{"version":"   "}',
      { status: "error", message: "Update channel did not return a version." },
    ],
    ["a failing status with its error", 503, '{"error":"Maintenance"}', { status: "error", message: "Maintenance" }],
    ["a failing status without JSON", 404, "<html>", { status: "error", message: "Update check failed (404)." }],
    [
      "an answer that is not JSON",
      200,
      "nope",
      { status: "error", message: "Update channel did not return a version." },
    ],
  ])("%s", async (_, status, body, expected) => {
    answer(status, body);
    expect(await checkForUpdate("0.1.13", MAKER)).toMatchObject(expected);
  });

  it("asks the maker's endpoint for JSON", async () => {
    answer(200, '{"version":"1"}');
    await checkForUpdate("0.1.13", MAKER);
    expect(fetch).toHaveBeenCalledWith(`${MAKER}/api/desktop/version`, { headers: { Accept: "application/json" } });
  });

  it("reports a network failure as an error", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))),
    );
    expect(await checkForUpdate("0.1.13", MAKER)).toEqual({
      status: "error",
      localVersion: "0.1.13",
      message: "Failed to fetch",
    });
  });
});

describe("remote record and banner text", () => {
  it("fills every default", () => {
    expect(readRemoteVersion({ version: " 1.0 " }, MAKER)).toEqual({
      version: "1.0",
      message: "",
      notes: "",
      downloadUrl: `${MAKER}/download/`,
      publishedAt: "",
      channel: "general",
      releaseStage: "general",
      minClientVersion: "1.0",
    });
  });

  it.each([
    [{ version: "2", message: " Hello ", notes: "n" }, "Hello"],
    [{ version: "2", notes: "Notes only" }, "Notes only"],
    [
      { version: "2", channel: "beta" },
      "Version 2 is ready on beta (you have 1). Download the Linux build to update. Play still works on this build.",
    ],
  ])("banner text of %j", (record, text) => expect(updateBannerText(readRemoteVersion(record, MAKER), "1")).toBe(text));

  it("remembers a dismissal for the page session by trimmed version", () => {
    expect(isUpdateDismissed("1.2")).toBe(false);
    dismissUpdate(" 1.2 ");
    expect(isUpdateDismissed("1.2")).toBe(true);
    expect(window.sessionStorage.getItem("tallowbox.desktop.update-dismissed.1.2")).toBe("1");
  });
});
