import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { account as accountBridge } from "../bridge/account";
import { normaliseError } from "../bridge/errors";
import { openExternalLink } from "../bridge/links";
import { inShell } from "../bridge/shell";
import { origins } from "../services/origins";
import { announce } from "../ui/Announcer";
import { type AccountStatus, accessTokenOf, shownSession, signInEndLine } from "./display";
import { completeSession, loginPageAddress } from "./makerAccount";
import { displayFieldsDiffer, normaliseSession } from "./session";

export const POLL_INTERVAL_MS = 700;
export const DESKTOP_REQUIRED_MESSAGE = "Sign in requires the desktop application (the tallowbox program).";

export interface AccountState {
  status: AccountStatus;
  accessToken: string | null;
  signIn(): Promise<void>;
  signOut(): Promise<void>;
  cancelSignIn(): Promise<void>;
  /** Reads the saved session again and completes it. */
  refresh(): Promise<void>;
}

export interface AccountDependencies {
  bridge: typeof accountBridge;
  openLink: (url: string) => Promise<void>;
  makerOrigin: string;
  inShell: boolean;
  fetcher: typeof fetch;
}

const defaults = (): AccountDependencies => ({
  bridge: accountBridge,
  openLink: openExternalLink,
  makerOrigin: origins.maker,
  inShell,
  fetcher: (...args) => fetch(...args),
});

/** The account of the main window: one status, one sign-in loop, and the saved session. */
export function useAccountState(dependencies?: Partial<AccountDependencies>): AccountState {
  // Taken once: the account lives as long as the page part that holds it.
  const [deps] = useState(() => ({ ...defaults(), ...dependencies }));
  const [status, setStatus] = useState<AccountStatus>({ kind: "loading" });
  const statusRef = useRef(status);
  statusRef.current = status;
  // The sign-in finishes in the browser, away from the window: its end is said when it comes.
  const said = useRef(status);
  useEffect(() => {
    const line = signInEndLine(said.current, status);
    said.current = status;
    if (line !== null) announce(line);
  }, [status]);
  // Every action that decides the status takes a new generation; a load answering for an older one is dropped.
  const generation = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const claim = useCallback(() => {
    generation.current += 1;
    const mine = generation.current;
    return (next: AccountStatus) => {
      if (mounted.current && generation.current === mine) setStatus(next);
    };
  }, []);

  const load = useCallback(async () => {
    const settle = claim();
    settle({ kind: "loading" });
    try {
      const loaded = normaliseSession(await deps.bridge.loadSession());
      if (!loaded) {
        settle({ kind: "signed-out" });
        return;
      }
      const completed = (await completeSession(loaded, deps.makerOrigin, deps.fetcher)) ?? loaded;
      if (displayFieldsDiffer(loaded, completed)) await deps.bridge.saveSession(completed);
      settle({ kind: "signed-in", session: completed });
    } catch (failure) {
      settle({ kind: "error", message: normaliseError(failure).message, session: null });
    }
  }, [claim, deps]);

  useEffect(() => {
    void load();
  }, [load]);

  const signIn = useCallback(async () => {
    const kept = shownSession(statusRef.current);
    const settle = claim();
    if (!deps.inShell) {
      settle({ kind: "error", message: DESKTOP_REQUIRED_MESSAGE, session: kept });
      return;
    }
    try {
      const start = await deps.bridge.startLogin();
      const loginUrl = loginPageAddress(deps.makerOrigin, start.callbackUrl, start.state);
      await deps.openLink(loginUrl);
      settle({ kind: "signing-in", loginUrl });
    } catch (failure) {
      settle({ kind: "error", message: normaliseError(failure).message, session: kept });
    }
  }, [claim, deps]);

  // While signing in: take the result every 700 ms until it arrives or the status moves on.
  const signingIn = status.kind === "signing-in";
  useEffect(() => {
    if (!signingIn) return undefined;
    let active = true;
    const settle = (next: AccountStatus) => {
      if (active && mounted.current) {
        claim();
        setStatus(next);
      }
    };
    let timer = window.setTimeout(function poll() {
      deps.bridge
        .takeLoginResult()
        .then(async (taken) => {
          if (!active) return;
          const received = normaliseSession(taken);
          if (!received) {
            timer = window.setTimeout(poll, POLL_INTERVAL_MS);
            return;
          }
          // A session once taken is saved even when the user has moved on meanwhile.
          const completed = (await completeSession(received, deps.makerOrigin, deps.fetcher)) ?? received;
          try {
            await deps.bridge.saveSession(completed);
            settle({ kind: "signed-in", session: completed });
          } catch (failure) {
            settle({ kind: "error", message: normaliseError(failure).message, session: completed });
          }
        })
        .catch(() => {
          if (active) timer = window.setTimeout(poll, POLL_INTERVAL_MS);
        });
    }, POLL_INTERVAL_MS);
    return () => {
      active = false;
      window.clearTimeout(timer);
    };
  }, [signingIn, claim, deps]);

  const cancelSignIn = useCallback(async () => {
    try {
      await deps.bridge.cancelLogin();
    } catch {
      // Cancelling never fails on the native side; the reload below shows what is saved.
    }
    await load();
  }, [deps, load]);

  const signOut = useCallback(async () => {
    const kept = shownSession(statusRef.current);
    const settle = claim();
    try {
      await deps.bridge.cancelLogin();
      await deps.bridge.clearSession();
      settle({ kind: "signed-out" });
    } catch (failure) {
      settle({ kind: "error", message: normaliseError(failure).message, session: kept });
    }
  }, [claim, deps]);

  return useMemo(
    () => ({ status, accessToken: accessTokenOf(status), signIn, signOut, cancelSignIn, refresh: load }),
    [status, signIn, signOut, cancelSignIn, load],
  );
}
