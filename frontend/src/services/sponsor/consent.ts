import { origins } from "../origins";
import {
  type AdsConsent,
  type ConsentIds,
  consentCookie,
  consentFromTcf,
  consentReport,
  type TcfData,
  withGpc,
} from "./sponsorRules";

// The maker's identifiers at the advertising service.
const IDS: ConsentIds = {
  publisherId: "4b1f9c2e-8d3a-4e6f-9a1b-2c3d4e5f6a7b",
  propertyId: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b",
};

// The first consent manager's global and events, and the second one's window events.
const CMP_GLOBAL = "__tbxCmp";
const CONSENT_EVENTS = ["tbxcmp:ready", "tbxcmp:accept", "tbxcmp:decline", "CookiebotOnAccept", "CookiebotOnDecline"];
const CMP_LOOK_MS = 500;
const CMP_LOOKS = 10;

type TcfApi = (
  command: string,
  version: number,
  callback: (data: (TcfData & { eventStatus?: string }) | null, success: boolean) => void,
) => void;

interface ConsentWindow {
  __tcfapi?: TcfApi;
  __gpp?: (command: string, callback: () => void) => void;
  [CMP_GLOBAL]?: { onConsentChange?: (callback: () => void) => void };
}

const page = () => window as unknown as ConsentWindow;

function readTcf(): Promise<{ ads: AdsConsent; tcf: string }> {
  const api = page().__tcfapi;
  if (typeof api !== "function") return Promise.resolve({ ads: 0, tcf: "" });
  return new Promise((resolve) => {
    try {
      api("getTCData", 2, (data, success) => resolve(success && data ? consentFromTcf(data) : { ads: 0, tcf: "" }));
    } catch {
      resolve({ ads: 0, tcf: "" });
    }
  });
}

function send(body: unknown): void {
  const url = `${origins.sponsor.replace(/\/+$/, "")}/v1/consent`;
  const text = JSON.stringify(body);
  try {
    if (typeof navigator.sendBeacon === "function") {
      navigator.sendBeacon(url, new Blob([text], { type: "application/json" }));
      return;
    }
    void fetch(url, {
      method: "POST",
      body: text,
      keepalive: true,
      headers: { "Content-Type": "application/json" },
    }).catch(() => undefined);
  } catch {
    // Reporting is best effort.
  }
}

/** Works the consent out now and writes the cookie and the report; every failure is swallowed. */
export async function evaluateConsent(): Promise<void> {
  try {
    const gpc = (navigator as Navigator & { globalPrivacyControl?: boolean }).globalPrivacyControl === true;
    const { ads, tcf } = await readTcf();
    const value = withGpc(ads, gpc);
    try {
      // biome-ignore lint/suspicious/noDocumentCookie: the consent is a cookie because the sponsor's frame reads it as one
      document.cookie = consentCookie(value, tcf, gpc);
    } catch {
      // Blocked cookies leave only the report.
    }
    send(consentReport(value, tcf, gpc, IDS));
  } catch {
    // Consent is never allowed to disturb the page.
  }
}

let started = false;

/** Once per page: now (or at load), then on every consent event the page's consent tools raise. */
export function startConsentSignal(): void {
  if (started) return;
  started = true;
  const evaluate = () => void evaluateConsent();
  if (document.readyState === "complete") evaluate();
  else window.addEventListener("load", evaluate, { once: true });
  for (const name of CONSENT_EVENTS) window.addEventListener(name, evaluate);
  try {
    page().__tcfapi?.("addEventListener", 2, (data) => {
      if (data?.eventStatus === "useractioncomplete" || data?.eventStatus === "tcloaded") evaluate();
    });
  } catch {
    // A broken consent tool is as good as none.
  }
  try {
    page().__gpp?.("addEventListener", evaluate);
  } catch {
    // Same.
  }
  let looks = 0;
  const look = window.setInterval(() => {
    looks += 1;
    const cmp = page()[CMP_GLOBAL];
    if (cmp && typeof cmp.onConsentChange === "function") {
      window.clearInterval(look);
      try {
        cmp.onConsentChange(evaluate);
      } catch {
        // Same.
      }
    } else if (looks >= CMP_LOOKS) window.clearInterval(look);
  }, CMP_LOOK_MS);
}
