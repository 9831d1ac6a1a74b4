import { describe, expect, it } from "vitest";
import { normaliseError } from "./errors";

describe("error normaliser", () => {
  it.each([
    [
      "a command error",
      { code: "STATE_LOCK", message: "State is unavailable." },
      { code: "STATE_LOCK", message: "State is unavailable." },
    ],
    ["a plain-text refusal", "not allowed", { code: "LOCAL_STATE", message: "not allowed" }],
    ["an error value", new Error("boom"), { code: "LOCAL_STATE", message: "boom" }],
    [
      "an error value with a numeric code",
      Object.assign(new Error("numeric"), { code: 5 }),
      { code: "LOCAL_STATE", message: "numeric" },
    ],
    ["an object with a numeric code", { code: 5, message: "x" }, { code: "LOCAL_STATE", message: "[object Object]" }],
    ["undefined", undefined, { code: "LOCAL_STATE", message: "undefined" }],
  ])("%s", (_, failure, expected) => expect(normaliseError(failure)).toEqual(expected));
});
