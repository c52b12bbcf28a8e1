/// The account as the views see it, and how the loader's events change it.

import type { Account } from "../contract";
import type { AccountLoaderEvent } from "./accountLoader";

export interface AccountState {
  status: "loading" | "ready" | "unavailable";
  account: Account | null;
}

export const INITIAL_ACCOUNT_STATE: AccountState = { status: "loading", account: null };

export function nextAccountState(state: AccountState, event: AccountLoaderEvent): AccountState {
  switch (event.type) {
    case "request":
      return state.account ? state : { status: "loading", account: null };
    case "loaded":
      return { status: "ready", account: event.account };
    case "failed":
      return state.account ? state : { status: "unavailable", account: null };
    case "signed_out":
      return { status: "unavailable", account: null };
  }
}

export type CapabilityState = "available" | "absent" | "unknown";

/// The state of one capability word for the loaded account (exact, case-sensitive match).
export function capabilityOf(account: Account | null, word: string): CapabilityState {
  if (account === null) return "unknown";
  return account.apiCapabilities.includes(word) ? "available" : "absent";
}
