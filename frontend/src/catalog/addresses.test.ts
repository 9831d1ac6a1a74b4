import { describe, expect, it } from "vitest";
import { httpsAddress, imageSource, isSafeObjectKey, normaliseSha256, releaseFileAddress } from "./addresses";

describe("safe object keys and release addresses", () => {
  it.each([
    ["valheim/mods/a.zip", true],
    ["a", true],
    ["", false],
    ["/valheim/a.zip", false],
    ["valheim//a.zip", false],
    ["valheim/../a.zip", false],
    ["valheim/a..zip", false],
    ["valheim\\a.zip", false],
    ["valheim/./a.zip", false],
    ["valheim/a.zip/", false],
  ])("%s is safe: %s", (key, safe) => {
    expect(isSafeObjectKey(key)).toBe(safe);
  });

  it.each([
    ["https://files.example/", "valheim/My Mod 1.0.zip", "https://files.example/valheim/My%20Mod%201.0.zip"],
    ["HTTPS://files.example", "a/b#c?.zip", "HTTPS://files.example/a/b%23c%3F.zip"],
    ["http://files.example", "a.zip", null],
    ["https://files.example", "../a.zip", null],
    ["https://files.example", undefined, null],
  ])("%s + %s gives %s", (base, key, expected) => {
    expect(releaseFileAddress(base, key)).toBe(expected);
  });
});

describe("digests", () => {
  const hex = "ab".repeat(32);
  it.each([
    [`  ${hex.toUpperCase()} `, hex],
    [hex.slice(1), null],
    [`${hex}0`, null],
    ["g".repeat(64), null],
    [42, null],
  ])("%s gives %s", (value, expected) => {
    expect(normaliseSha256(value)).toBe(expected);
  });
});

describe("link and picture addresses", () => {
  it.each([
    ["https://example.com/a?b=1&c=2", "https://example.com/a?b=1&c=2"],
    [" HTTPS://Example.com ", "https://example.com/"],
    ["http://example.com", null],
    ["javascript:alert(1)", null],
    ["//example.com", null],
    ["/relative", null],
    ["https://", null],
    ["https://good.example@evil.example/", null],
    ["https://good.example\n@evil.example/", null],
    ["https://example.com/\u0000", null],
  ])("link %j gives %s", (value, expected) => {
    expect(httpsAddress(value)).toBe(expected);
  });

  it.each([
    ["/assets/icon.png", "/assets/icon.png"],
    ["/assets/../state.json", null],
    ["/assets/a b.png", null],
    ["/other/icon.png", null],
    ["http://maker.example/icon.png", "http://maker.example/icon.png"],
    ["http://elsewhere.example/icon.png", null],
    ["data:image/png;base64,AAAA", null],
    ["https://cdn.example/i.png", "https://cdn.example/i.png"],
  ])("picture %s gives %s", (value, expected) => {
    expect(imageSource(value, "http://maker.example")).toBe(expected);
  });
});
