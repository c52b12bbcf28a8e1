/// Loads the account at most once per interval unless forced, sharing one load in flight
/// among all callers and running at most one extra forced load after it.

import type { Account } from "../contract";
import { DeskApiError } from "./deskApiError";

export const ACCOUNT_RELOAD_MIN_INTERVAL_MS = 30_000;

export type AccountLoaderEvent =
  | { type: "request" }
  | { type: "loaded"; account: Account }
  | { type: "failed" }
  | { type: "signed_out" };

export interface AccountLoaderDeps {
  fetchAccount: () => Promise<Account>;
  emit: (event: AccountLoaderEvent) => void;
  isLive: () => boolean;
  now: () => number;
  minIntervalMs?: number;
}

export interface AccountLoader {
  load(force: boolean): Promise<void>;
}

export function createAccountLoader(deps: AccountLoaderDeps): AccountLoader {
  const minInterval = deps.minIntervalMs ?? ACCOUNT_RELOAD_MIN_INTERVAL_MS;
  let inFlight: Promise<void> | null = null;
  let oneMore = false;
  let blocked = false;
  let lastStart: number | null = null;

  const emit = (event: AccountLoaderEvent) => {
    if (deps.isLive()) deps.emit(event);
  };

  async function loadOnce(): Promise<void> {
    lastStart = deps.now();
    emit({ type: "request" });
    try {
      const account = await deps.fetchAccount();
      blocked = false;
      emit({ type: "loaded", account });
    } catch (error) {
      // A refusal that will not change by itself stops the unforced reloads until a refresh.
      if (error instanceof DeskApiError && !error.retryable) blocked = true;
      emit({ type: error instanceof DeskApiError && error.code === "unauthorized" ? "signed_out" : "failed" });
    }
  }

  async function loadChain(): Promise<void> {
    await loadOnce();
    while (oneMore && deps.isLive()) {
      oneMore = false;
      await loadOnce();
    }
    oneMore = false;
  }

  return {
    load(force) {
      if (inFlight !== null) {
        if (force) oneMore = true;
        return inFlight;
      }
      const recent = lastStart !== null && deps.now() - lastStart < minInterval;
      if (!force && (blocked || recent)) return Promise.resolve();
      inFlight = loadChain().finally(() => {
        inFlight = null;
      });
      return inFlight;
    },
  };
}
