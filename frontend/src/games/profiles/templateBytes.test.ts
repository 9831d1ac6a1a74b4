import { describe, expect, it } from "vitest";
import { loadTemplateBytes, pictureFailure } from "./templateBytes";

const answer = (status: number, bytes: number[] = []) =>
  (async () => new Response(new Uint8Array(bytes), { status })) as unknown as typeof fetch;

describe("template bytes", () => {
  it.each([
    ["loaded", "snow-peak", answer(200, [137, 80, 78, 71]), { ok: true, bytes: [137, 80, 78, 71] }],
    [
      "unknown",
      "nope",
      answer(200),
      { ok: false, error: { code: "PROFILE_ART_WRITE", message: "Unknown profile art template: nope" } },
    ],
    [
      "missing file",
      "lake-boat",
      answer(404),
      { ok: false, error: { code: "PROFILE_ART_WRITE", message: "Could not load profile art template: lake-boat" } },
    ],
    [
      "network failure",
      "lake-boat",
      (async () => {
        throw new Error("down");
      }) as unknown as typeof fetch,
      { ok: false, error: { code: "PROFILE_ART_WRITE", message: "Could not load profile art template: lake-boat" } },
    ],
  ])("%s", async (_name, id, fetcher, expected) => expect(await loadTemplateBytes(id, fetcher)).toEqual(expected));
});

describe("picture failure", () => {
  it.each([
    [
      "keeps a failure's own message",
      { code: "PROFILE_WRITE", message: "Disk full." },
      { code: "PROFILE_WRITE", message: "Disk full." },
    ],
    [
      "says so in general when it has none",
      { code: "PROFILE_WRITE", message: " " },
      { code: "PROFILE_ART_WRITE", message: "tallowbox could not save the profile picture." },
    ],
  ])("%s", (_name, error, expected) => expect(pictureFailure(error)).toEqual(expected));
});
