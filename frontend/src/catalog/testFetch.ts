import type { CatalogConfig, CatalogContext } from "./config";

/** A stand-in answer: a status with a body, or no connection at all. */
export type StandIn = { status: number; body: unknown } | "unreachable";

export const TEST_CONFIG: CatalogConfig = {
  databaseOrigin: "https://db.example",
  publishableKey: "sb_publishable_0123456789abcdefghijklmnopqrstu",
  releasesPublicBaseUrl: "https://files.example",
  makerOrigin: "https://maker.example",
  rewardsTrackingEnabled: false,
  rewardsTrackingWebEnabled: false,
  rewardsTrackingDesktopEnabled: false,
  rewardsApiBaseUrl: "",
};

/** A catalog context whose fetch answers by path; every request is recorded. */
export function standInCatalog(routes: Record<string, StandIn>, config: Partial<CatalogConfig> = {}) {
  const requests: { url: string; headers: Record<string, string> }[] = [];
  const fetcher = (async (url: string, init?: RequestInit) => {
    requests.push({ url, headers: (init?.headers ?? {}) as Record<string, string> });
    const path = new URL(url).pathname;
    const answer = routes[path] ?? { status: 404, body: "<html>not here</html>" };
    if (answer === "unreachable") throw new TypeError("Failed to fetch");
    const body = typeof answer.body === "string" ? answer.body : JSON.stringify(answer.body);
    return new Response(body, { status: answer.status });
  }) as unknown as typeof fetch;
  const context: CatalogContext = { config: { ...TEST_CONFIG, ...config }, fetcher };
  return { context, requests };
}
