import { describe, expect, it } from "vitest";
import {
  type AdsConsent,
  bannerSize,
  consentCookie,
  consentFromTcf,
  consentReport,
  type Placement,
  withGpc,
} from "./sponsorRules";

describe("banner sizes", () => {
  it.each<[Placement, number, string]>([
    ["desktop-launcher-banner", 700, "468x60"],
    ["desktop-launcher-banner", 759.9, "468x60"],
    ["desktop-launcher-banner", 760, "728x90"],
    ["desktop-launcher-banner", 0, "728x90"],
    ["console-popup", 250, "320x50"],
    ["console-popup", 300, "300x250"],
    ["console-popup", 0, "300x250"],
  ])("%s at %s → %s", (placement, width, text) => expect(bannerSize(placement, width).text).toBe(text));
});

describe("consent value", () => {
  const ids = { publisherId: "p", propertyId: "q" };
  it.each<
    [
      string,
      Parameters<typeof consentFromTcf>[0],
      boolean,
      AdsConsent,
      { ads: boolean; contextual: boolean; none: boolean },
    ]
  >([
    ["no TCF", null, false, 0, { ads: false, contextual: true, none: false }],
    [
      "purposes 2 and 4",
      { tcString: "T", purpose: { consents: { 2: true, 4: true } } },
      false,
      1,
      { ads: true, contextual: false, none: false },
    ],
    [
      "GPC turns 1 into 0",
      { tcString: "T", purpose: { consents: { 2: true, 4: true } } },
      true,
      0,
      { ads: false, contextual: true, none: false },
    ],
    ["purpose 2 only", { purpose: { consents: { 2: true } } }, false, 0, { ads: false, contextual: true, none: false }],
    [
      "purpose 4 without 2",
      { purpose: { consents: { 4: true } } },
      false,
      "n",
      { ads: false, contextual: false, none: true },
    ],
    [
      "GPC keeps none",
      { purpose: { consents: { 4: true } } },
      true,
      "n",
      { ads: false, contextual: false, none: true },
    ],
  ])("%s", (_name, data, gpc, ads, purposes) => {
    const base = consentFromTcf(data);
    const value = withGpc(base.ads, gpc);
    expect(value).toBe(ads);
    const report = consentReport(value, base.tcf, gpc, ids);
    expect(report.purposes).toEqual({ ...purposes, defaultConsent: false });
    expect(report.gpc).toBe(gpc);
    expect("tcf" in report).toBe(base.tcf !== "");
  });

  it("writes the cookie with its fields, path, age and SameSite", () => {
    const cookie = consentCookie(1, "CP", true);
    const [pair, ...attributes] = cookie.split("; ");
    const value = pair?.slice(pair.indexOf("=") + 1) ?? "";
    expect(JSON.parse(decodeURIComponent(value))).toEqual({ ads: 1, tcf: "CP", gpp: "", gpc: 1, stamp: "" });
    expect(attributes).toEqual(["path=/", "max-age=15552000", "SameSite=Lax"]);
  });
});
