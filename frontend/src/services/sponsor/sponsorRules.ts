export type Placement = "desktop-launcher-banner" | "console-popup";

export interface BannerSize {
  width: number;
  height: number;
  text: string;
}

const size = (width: number, height: number): BannerSize => ({ width, height, text: `${width}x${height}` });

/** The slot size for a container width; an unmeasured container (0) gets the larger size. */
export function bannerSize(placement: Placement, containerWidth: number): BannerSize {
  const width = Math.floor(containerWidth);
  if (placement === "desktop-launcher-banner") return width > 0 && width < 760 ? size(468, 60) : size(728, 90);
  return width > 0 && width < 300 ? size(320, 50) : size(300, 250);
}

export type AdsConsent = 1 | 0 | "n";

export interface TcfData {
  tcString?: string;
  purpose?: { consents?: Record<string, boolean | undefined> };
}

/** Personalised (1) needs purposes 2 and 4, contextual (0) purpose 2; none ("n") without purpose 2. */
export function consentFromTcf(data: TcfData | null): { ads: AdsConsent; tcf: string } {
  if (!data) return { ads: 0, tcf: "" };
  const consents = data.purpose?.consents ?? {};
  const ads: AdsConsent = consents["2"] ? (consents["4"] ? 1 : 0) : "n";
  return { ads, tcf: typeof data.tcString === "string" ? data.tcString : "" };
}

/** Global Privacy Control turns personalised advertising into contextual. */
export const withGpc = (ads: AdsConsent, gpc: boolean): AdsConsent => (gpc && ads === 1 ? 0 : ads);

export const CONSENT_COOKIE = "tbx_ad_consent";
export const CONSENT_MAX_AGE = 15552000;

export function consentCookie(ads: AdsConsent, tcf: string, gpc: boolean): string {
  const value = encodeURIComponent(JSON.stringify({ ads, tcf, gpp: "", gpc: gpc ? 1 : 0, stamp: "" }));
  return `${CONSENT_COOKIE}=${value}; path=/; max-age=${CONSENT_MAX_AGE}; SameSite=Lax`;
}

export interface ConsentIds {
  publisherId: string;
  propertyId: string;
}

export function consentReport(ads: AdsConsent, tcf: string, gpc: boolean, ids: ConsentIds) {
  return {
    userId: "",
    mode: "tcf_v2",
    publisherId: ids.publisherId,
    propertyId: ids.propertyId,
    ...(tcf !== "" ? { tcf } : {}),
    gpc,
    purposes: { ads: ads === 1, contextual: ads === 0, none: ads === "n", defaultConsent: false },
  };
}
