import { describe, expect, it } from "vitest";
import { isOutboundAddress } from "./linkRule";

describe("addresses that may leave the app", () => {
  it.each([
    ["https://example.com/a?b=1#c", true],
    ["HTTPS://Example.com/", true],
    ["http://127.0.0.1:50123/callback", true],
    ["https://example.com/@name", true],
    ["https://example.com/?to=a@b.example", true],
    ["https://example.com#@x", true],
    ["https://example.com\\@evil.example/", true],
    ["https://example.com/caf\u00e9", true],
    ["https://good.example@evil.example/", false],
    ["https://user:pass@example.com/", false],
    ["https://@example.com/", false],
    ["http://127.0.0.1:80@evil.example/", false],
    ["https://example.com/\u0000", false],
    ["https://good.example\n@evil.example/", false],
    ["https://example.com/a\rb", false],
    ["https://exa\tmple.com/", false],
    ["https://example.com/\u007f", false],
    ["https://example.com/\u0085x", false],
    ["ftp://example.com/", false],
    ["mailto:a@b.example", false],
    ["/relative", false],
    ["", false],
  ])("%j is %s", (address, allowed) => {
    expect(isOutboundAddress(address)).toBe(allowed);
  });
});
