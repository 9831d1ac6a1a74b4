import { createContext, type ReactNode, useContext } from "react";
import type { AccountState } from "./useAccountState";

const AccountContext = createContext<AccountState | null>(null);

/** Offers the account to the menu. */
export function AccountProvider({ account, children }: { account: AccountState; children: ReactNode }) {
  return <AccountContext.Provider value={account}>{children}</AccountContext.Provider>;
}

export function useAccount(): AccountState {
  const value = useContext(AccountContext);
  if (!value) throw new Error("useAccount outside the account provider");
  return value;
}
