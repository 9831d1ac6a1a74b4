import { describe, expect, it } from "vitest";
import { isNewerVersion } from "./version";

describe("version comparison", () => {
  it.each([
    ["v0.1.14", "0.1.13", true],
    ["0.1.13", "0.1.13", false],
    ["v0.1.13", "0.1.13", false],
    ["0.1.10", "0.1.9", true],
    ["1.2", "1.2.0", false],
    ["1.2.0-beta.3", "1.2.0", true],
    ["1.2.x", "1.2.0", false],
    ["1.2.x", "1.1.9", true],
    ["0.1.12", "0.1.13", false],
    ["", "", false],
    ["V2", "1.9.9", true],
  ])("remote %s against local %s: newer %s", (remote, local, newer) =>
    expect(isNewerVersion(remote, local)).toBe(newer),
  );
});
