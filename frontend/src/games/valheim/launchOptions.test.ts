import { describe, expect, it } from "vitest";
import { launchOptionsNotice, launchOptionsSchema } from "./launchOptions";

const line = 'WINEDLLOVERRIDES="winhttp=n,b" %command%';

describe("launchOptionsNotice", () => {
  it.each([
    ["set", null],
    ["not-found", null],
    [
      "missing",
      "BepInEx profiles load under Proton only with this line in Steam → Valheim → Properties → Launch options. Vanilla launches work without it.",
    ],
    [
      "unreadable",
      "Tallowbox could not read Valheim's launch options from Steam. BepInEx profiles need this line in Steam → Valheim → Properties → Launch options.",
    ],
  ] as const)("%s", (state, lead) => {
    const notice = launchOptionsNotice(
      launchOptionsSchema.parse({ state, launchOptions: null, configPath: null, requiredLine: line }),
    );
    expect(notice?.lead ?? null).toBe(lead);
    if (notice) expect(notice.line).toBe(line);
  });

  it("shows nothing before the first answer", () => {
    expect(launchOptionsNotice(null)).toBeNull();
  });

  it("refuses an answer of another form", () => {
    expect(launchOptionsSchema.safeParse({ state: "maybe", requiredLine: line }).success).toBe(false);
  });
});
