import { describe, expect, it } from "vitest";
import { defaultTemplateIndex, PICTURE_TEMPLATES, profileTemplateId, randomTemplateId } from "./pictures";

// The reference hash in plain arithmetic: h = (h × 31 + c) mod 2^32 over UTF-16 code units.
function referenceIndex(id: string): number {
  let h = 0n;
  for (let i = 0; i < id.length; i += 1) h = (h * 31n + BigInt(id.charCodeAt(i))) % 4294967296n;
  return Number(h % 6n);
}

describe("default template", () => {
  it.each([
    "",
    "a",
    "0f8fad5b-d9cb-469f-a165-70867728950e",
    "7c9e6679-7425-40de-944b-e07fc1f90ae7",
    "ünïcödé",
    "😀 emoji",
    "x".repeat(300),
  ])("%j follows the 32-bit hash", (id) => expect(defaultTemplateIndex(id)).toBe(referenceIndex(id)));

  it.each([
    ["", 0],
    ["a", 97 % 6],
    ["ab", (97 * 31 + 98) % 6],
  ])("%j → %i", (id, index) => expect(defaultTemplateIndex(id)).toBe(index));

  it("uses a valid stored template, else the hash of the id", () => {
    const id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const hashed = PICTURE_TEMPLATES[referenceIndex(id)]?.id;
    expect(profileTemplateId({ id, settings: { artTemplateId: "snow-peak" } })).toBe("snow-peak");
    expect(profileTemplateId({ id, settings: { artTemplateId: "nope" } })).toBe(hashed);
    expect(profileTemplateId({ id, settings: {} })).toBe(hashed);
  });

  it("draws every template and nothing else", () => {
    expect(randomTemplateId(() => 0)).toBe("burning-longship");
    expect(randomTemplateId(() => 0.9999)).toBe("beached-longship");
  });
});
