/// The values `AccountProvider` gives its subtree: the account and the session's desk client.

import { createContext } from "react";
import type { AccountState, CapabilityState } from "./accountState";
import type { DeskApiClient } from "./deskApiClient";

export interface AccountValue extends AccountState {
  capability(word: string): CapabilityState;
  refresh(): Promise<void>;
}

export const AccountContext = createContext<AccountValue | null>(null);
export const DeskApiContext = createContext<DeskApiClient | null>(null);
