// @vitest-environment jsdom
import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { account } from "../bridge/account";
import { type AccountDependencies, POLL_INTERVAL_MS, useAccountState } from "./useAccountState";

type Bridge = typeof account;

function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

function fakeBridge(overrides: Partial<Bridge> = {}): Bridge & { saved: unknown[] } {
  const saved: unknown[] = [];
  return {
    saved,
    loadSession: async () => null,
    saveSession: async (session) => {
      saved.push(session);
    },
    clearSession: async () => undefined,
    startLogin: async () => ({ listenPort: 5000, state: "s", callbackUrl: "http://127.0.0.1:5000/callback" }),
    takeLoginResult: async () => null,
    cancelLogin: async () => undefined,
    ...overrides,
  };
}

const offlineProfile = (async () => Promise.reject(new TypeError("Failed to fetch"))) as unknown as typeof fetch;

function dependencies(bridge: Bridge, opened: string[] = []): Partial<AccountDependencies> {
  return {
    bridge,
    inShell: true,
    makerOrigin: "https://maker.example",
    fetcher: offlineProfile,
    openLink: async (url) => {
      opened.push(url);
    },
  };
}

describe("account state", () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  it("lets a newer load win over a stale one", async () => {
    const first = deferred<unknown>();
    const second = deferred<unknown>();
    const loads = [first.promise, second.promise];
    const deps = dependencies(fakeBridge({ loadSession: () => loads.shift() ?? Promise.resolve(null) }));
    const { result } = renderHook(() => useAccountState(deps));
    act(() => void result.current.refresh());
    await act(async () => second.resolve({ accessToken: "new", username: "Newer" }));
    await waitFor(() => expect(result.current.status.kind).toBe("signed-in"));
    await act(async () => first.resolve({ accessToken: "old", username: "Older" }));
    expect(result.current.accessToken).toBe("new");
  });

  it("signs in: opens the login page, polls, then saves and shows the session", async () => {
    const takes: unknown[] = [null, { accessToken: "tok", username: "Vik" }];
    const bridge = fakeBridge({ takeLoginResult: async () => takes.shift() ?? null });
    const opened: string[] = [];
    const deps = dependencies(bridge, opened);
    const { result } = renderHook(() => useAccountState(deps));
    await waitFor(() => expect(result.current.status.kind).toBe("signed-out"));
    await act(() => result.current.signIn());
    expect(result.current.status.kind).toBe("signing-in");
    expect(opened).toEqual([
      "https://maker.example/login/?desktop=1&desktop_return=http%3A%2F%2F127.0.0.1%3A5000%2Fcallback&desktop_state=s",
    ]);
    await act(async () => vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 2));
    await waitFor(() => expect(result.current.status.kind).toBe("signed-in"));
    expect(result.current.accessToken).toBe("tok");
    expect(bridge.saved).toMatchObject([{ accessToken: "tok", username: "Vik", usernameKey: "vik" }]);
  });

  it("saves a session taken before a cancel without showing it, and drops a take that answers after", async () => {
    const profile = deferred<Response>();
    const bridge = fakeBridge({ takeLoginResult: async () => ({ accessToken: "taken" }) });
    const deps = { ...dependencies(bridge), fetcher: (() => profile.promise) as unknown as typeof fetch };
    const { result } = renderHook(() => useAccountState(deps));
    await waitFor(() => expect(result.current.status.kind).toBe("signed-out"));
    await act(() => result.current.signIn());
    await act(async () => vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS));
    await act(() => result.current.cancelSignIn());
    expect(result.current.status.kind).toBe("signed-out");
    await act(async () => profile.resolve(new Response("{}", { status: 401 })));
    await waitFor(() => expect(bridge.saved).toMatchObject([{ accessToken: "taken" }]));
    expect(result.current.status.kind).toBe("signed-out");

    const late = deferred<unknown>();
    const lateBridge = fakeBridge({ takeLoginResult: () => late.promise });
    const { result: second } = renderHook(() => useAccountState(dependencies(lateBridge)));
    await waitFor(() => expect(second.current.status.kind).toBe("signed-out"));
    await act(() => second.current.signIn());
    await act(async () => vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS));
    await act(() => second.current.cancelSignIn());
    await act(async () => late.resolve({ accessToken: "late" }));
    expect(lateBridge.saved).toEqual([]);
  });

  it("keeps the shown session when starting a sign-in fails, and needs the desktop app", async () => {
    const bridge = fakeBridge({
      loadSession: async () => ({ accessToken: "tok" }),
      startLogin: async () => Promise.reject({ code: "AUTH_LOGIN", message: "Sign-in state is unavailable." }),
    });
    const deps = dependencies(bridge);
    const { result } = renderHook(() => useAccountState(deps));
    await waitFor(() => expect(result.current.status.kind).toBe("signed-in"));
    await act(() => result.current.signIn());
    expect(result.current.status).toMatchObject({ kind: "error", message: "Sign-in state is unavailable." });
    expect(result.current.accessToken).toBe("tok");

    const preview = { ...deps, inShell: false };
    const { result: outside } = renderHook(() => useAccountState(preview));
    await waitFor(() => expect(outside.current.status.kind).toBe("signed-in"));
    await act(() => outside.current.signIn());
    expect(outside.current.status).toMatchObject({
      kind: "error",
      message: "Sign in requires the desktop application (the tallowbox program).",
    });
  });
});
