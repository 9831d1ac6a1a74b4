import { createContext, type ReactNode, useContext } from "react";
import type { AccountState } from "./useAccountState";

const AccountContext = createContext<AccountState | null>(null);
const AccessTokenContext = createContext<string | null>(null);

/** Offers the account to the menu and its access token to every component below. */
export function AccountProvider({ account, children }: { account: AccountState; children: ReactNode }) {
  return (
    <AccountContext.Provider value={account}>
      <AccessTokenContext.Provider value={account.accessToken}>{children}</AccessTokenContext.Provider>
    </AccountContext.Provider>
  );
}

export function useAccount(): AccountState {
  const value = useContext(AccountContext);
  if (!value) throw new Error("useAccount outside the account provider");
  return value;
}

/** A token given to the component wins; otherwise the signed-in account's, or none. */
export function useAccessToken(explicit?: string | null): string | null {
  const fromContext = useContext(AccessTokenContext);
  return explicit ?? fromContext;
}
