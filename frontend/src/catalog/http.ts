/** One GET: unreachable, or an answer with its status and its JSON (undefined when not JSON). */
export type Fetched = { kind: "unreachable" } | { kind: "answer"; ok: boolean; status: number; json: unknown };

export async function getJson(fetcher: typeof fetch, url: string, headers: Record<string, string>): Promise<Fetched> {
  let response: Response;
  try {
    response = await fetcher(url, { headers });
  } catch {
    return { kind: "unreachable" };
  }
  let json: unknown;
  try {
    json = await response.json();
  } catch {
    json = undefined;
  }
  return { kind: "answer", ok: response.ok, status: response.status, json };
}

export const withoutTrailingSlash = (origin: string) => origin.replace(/\/+$/, "");

export function queryString(pairs: [string, string | undefined][]): string {
  const given = pairs.filter((pair): pair is [string, string] => pair[1] !== undefined && pair[1] !== "");
  return given.length === 0 ? "" : `?${new URLSearchParams(given).toString()}`;
}

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
