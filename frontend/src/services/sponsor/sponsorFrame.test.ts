import { describe, expect, it } from "vitest";
import { FRAME_SANDBOX, sdkUrl, sponsorFrameDocument } from "./sponsorFrame";
import { bannerSize } from "./sponsorRules";

describe("sponsor frame", () => {
  it.each([
    ["https://ads.example", "v1", "https://ads.example/sdk/v1.js"],
    ["https://ads.example/", "v2", "https://ads.example/sdk/v2.js"],
    ["https://ads.example", null, "https://ads.example/sdk.js"],
  ])("script address from %s and %s", (origin, version, url) => expect(sdkUrl(origin, version)).toBe(url));

  it("never lets the frame share the page's origin", () => {
    expect(FRAME_SANDBOX.split(" ")).not.toContain("allow-same-origin");
    expect(FRAME_SANDBOX.split(" ")).toContain("allow-scripts");
  });

  it("writes values so they cannot end the script element", () => {
    const html = sponsorFrameDocument("https://ads.example", "</script><b>", bannerSize("console-popup", 0));
    expect(html).not.toContain("</script><b>");
    expect(html).toContain('"\\u003c/script>\\u003cb>"');
    expect(html).toContain('"300x250"');
  });
});
