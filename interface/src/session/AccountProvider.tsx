/// Turns the session into a desk client and an account with its capability states. Built once
/// per session binding: the session gate rebuilds it whenever the user id changes.

import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type ReactNode } from "react";
import { AccountContext, DeskApiContext, type AccountValue } from "./accountContext";
import { createAccountLoader } from "./accountLoader";
import { capabilityOf, INITIAL_ACCOUNT_STATE, nextAccountState } from "./accountState";
import { createDeskApiClient } from "./deskApiClient";
import { errorKindOf, type DeskApiError } from "./deskApiError";
import { ENDPOINT_TEMPLATES } from "./endpoints";
import type { FetchLike } from "./httpTypes";
import { nowIso } from "./telemetryBuffer";
import { useAuth } from "./useAuth";

export interface AccountProviderProps {
  baseUrl: string;
  fetchImpl: FetchLike;
  record: (event: unknown) => void;
  /// The engine's status and last pull: the account reloads when the engine is ready and after each pull.
  engineStatus: string;
  lastPullAt: number | string | null;
  now?: () => number;
  children?: ReactNode;
}

/// The telemetry of a failed desk call; a missing recording (audio 404) is no failure.
export function apiFailureEvent(error: DeskApiError, endpoint: string, at: number): Record<string, unknown> | null {
  if (endpoint === ENDPOINT_TEMPLATES.audio && error.status === 404) return null;
  return { event: "api_failure", ts: nowIso(at), endpoint, status: error.status ?? 0, errorKind: errorKindOf(error) };
}

export function AccountProvider({ baseUrl, fetchImpl, record, engineStatus, lastPullAt, now = Date.now, children }: AccountProviderProps) {
  const auth = useAuth();
  const [binding] = useState(() => auth.bindSession());
  const [client] = useState(() =>
    createDeskApiClient({
      baseUrl,
      fetchImpl,
      getToken: async () => binding.getToken(),
      onUnauthorized: () => binding.handleUnauthorized(),
      onFailure: (error, endpoint) => {
        const event = apiFailureEvent(error, endpoint, now());
        if (event) record(event);
      },
      now,
    }),
  );
  const [state, dispatch] = useReducer(nextAccountState, INITIAL_ACCOUNT_STATE);
  const live = useRef(true);
  const [loader] = useState(() =>
    createAccountLoader({
      fetchAccount: () => client.getAccount(),
      emit: dispatch,
      isLive: () => live.current,
      now,
    }),
  );

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (engineStatus === "ready") void loader.load(false);
  }, [loader, engineStatus, lastPullAt]);

  const capability = useCallback((word: string) => capabilityOf(state.account, word), [state.account]);
  const refresh = useCallback(() => loader.load(true), [loader]);
  const value = useMemo<AccountValue>(() => ({ ...state, capability, refresh }), [state, capability, refresh]);

  return (
    <DeskApiContext.Provider value={client}>
      <AccountContext.Provider value={value}>{children}</AccountContext.Provider>
    </DeskApiContext.Provider>
  );
}
