import { describe, expect, it } from "vitest";
import { sampleDocument, sampleInstallation, sampleProfile } from "./documentFixtures";
import { parseStoredState } from "./migration";
import { defaultAppState } from "./schemas";

const failureOf = (document: unknown) => {
  try {
    parseStoredState(JSON.stringify(document));
  } catch (error) {
    return (error as Error).message;
  }
  return "loaded";
};

describe("a refused state file in the user's words", () => {
  it.each([
    [
      sampleDocument({ profiles: [sampleProfile(), sampleProfile({ id: "p2", name: "Second", productVersion: 7 })] }),
      "The pinned game version of profile 2 (“Second”) is a number where Tallowbox expects text.",
    ],
    [
      sampleDocument({ profiles: [sampleProfile({ name: "x".repeat(61) })] }),
      `The name of profile 1 (“${"x".repeat(61)}”) must be 1 to 60 characters long.`,
    ],
    [
      sampleDocument({ profiles: [sampleProfile({ createdAt: "yesterday" })] }),
      "The creation time of profile 1 (“Hardcore”) is not a time Tallowbox can read (like 2026-01-02T03:04:05Z).",
    ],
    [
      sampleDocument({ profiles: [sampleProfile({ mods: [{ packageId: "a" }] })] }),
      "The mod version of profile 1 (“Hardcore”) is missing.",
    ],
    [
      sampleDocument({ profiles: [sampleProfile(), sampleProfile({ name: "Other" })] }),
      "The profile list holds two profiles with the same id.",
    ],
    [
      sampleDocument({ installations: [sampleInstallation({ validationState: "invalid" })] }),
      "The check result of installation 1 (/games/Valheim) has the value “invalid”, which Tallowbox does not accept here (it takes “valid”, “incomplete”, “unknown”).",
    ],
    [
      sampleDocument({ installations: [sampleInstallation({ label: "Main" })] }),
      "Installation 1 (/games/Valheim) has an entry Tallowbox does not know: “label”.",
    ],
    [
      sampleDocument({ settings: { ...defaultAppState().settings, theme: "light" } }),
      "The theme of the settings has the value “light”, which Tallowbox does not accept here (it takes “dark”).",
    ],
    [
      sampleDocument({
        settings: { ...defaultAppState().settings, installationOverrides: { valheim: "x".repeat(4097) } },
      }),
      "The chosen game folders of the settings must be 0 to 4096 characters long.",
    ],
    [
      sampleDocument({ schemaVersion: 3 }),
      "The version number has the value 3, which Tallowbox does not accept here (it takes 2).",
    ],
    [{ ...defaultAppState(), extra: true }, "The saved data has an entry Tallowbox does not know: “extra”."],
    [
      sampleDocument({ profiles: [sampleProfile({ mods: null })] }),
      "The mod list of profile 1 (“Hardcore”) is null where Tallowbox expects a list.",
    ],
  ])("case %#", (document, words) => expect(failureOf(document)).toBe(words));
});
