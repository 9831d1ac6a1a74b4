import { describe, expect, it } from "vitest";
import { completeSession, loginPageAddress } from "./makerAccount";

const MAKER = "https://maker.example";

function answering(status: number, body: string) {
  const calls: { url: string; headers: Record<string, string> }[] = [];
  const fetcher = (async (url: string, init?: RequestInit) => {
    calls.push({ url, headers: init?.headers as Record<string, string> });
    return new Response(body, { status });
  }) as unknown as typeof fetch;
  return { fetcher, calls };
}

describe("login page address", () => {
  it("carries the keys in order with encoded values", () => {
    expect(loginPageAddress(`${MAKER}/`, "http://127.0.0.1:5123/callback", "ab12")).toBe(
      "https://maker.example/login/?desktop=1&desktop_return=http%3A%2F%2F127.0.0.1%3A5123%2Fcallback&desktop_state=ab12",
    );
  });
});

describe("completing a session", () => {
  const saved = { accessToken: "tok", username: "Saved", storedAt: "t" };

  it("asks the profile with the bearer token and takes its fields", async () => {
    const { fetcher, calls } = answering(200, JSON.stringify({ username: "Fresh", avatarUrl: "/a.png" }));
    const session = await completeSession(saved, MAKER, fetcher);
    expect(calls).toEqual([
      { url: `${MAKER}/api/profile/me`, headers: { Accept: "application/json", Authorization: "Bearer tok" } },
    ]);
    expect(session).toMatchObject({ username: "Fresh", usernameKey: "fresh", avatarUrl: "/a.png" });
  });

  it.each([
    ["a 401", answering(401, JSON.stringify({ error: "Unauthorized" })).fetcher],
    ["a 500 that is not JSON", answering(500, "<html>").fetcher],
    ["an unreachable site", (async () => Promise.reject(new TypeError("Failed to fetch"))) as unknown as typeof fetch],
  ])("keeps the saved session silently on %s", async (_, fetcher) => {
    expect(await completeSession(saved, MAKER, fetcher)).toMatchObject({
      accessToken: "tok",
      username: "Saved",
      usernameKey: "saved",
    });
  });

  it("treats a successful answer that is not JSON as an empty profile", async () => {
    expect(await completeSession(saved, MAKER, answering(200, "hello").fetcher)).toMatchObject({ username: "Saved" });
  });
});
