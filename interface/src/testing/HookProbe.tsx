/// Test-hook builds only: publishes the live session, the browser sign-in hand-over and, for a
/// signed-in writer, the live engine, so journeys drive the interface's real providers rather than copies of them.

import { useEffect } from "react";

import { useAccount } from "../session/useAccount";
import { useAuth } from "../session/useAuth";
import { useNativeAuth } from "../session/useNativeAuth";
import { useEngine } from "../writing-core/provider/useEngine";
import { liveHandles } from "./liveHandles";

/// Mounted under the session and hand-over providers, in every session state.
export function HookProbe(): null {
  const auth = useAuth();
  const nativeAuth = useNativeAuth();
  useEffect(() => {
    liveHandles.auth = auth;
  }, [auth]);
  useEffect(() => {
    liveHandles.nativeAuth = nativeAuth;
  }, [nativeAuth]);
  useEffect(
    () => () => {
      liveHandles.auth = null;
      liveHandles.nativeAuth = null;
    },
    [],
  );
  return null;
}

/// Mounted under the engine provider, which exists only while a writer is signed in; the
/// handle goes when the engine does (sign-out, another account).
export function EngineProbe(): null {
  const engine = useEngine();
  useEffect(() => {
    liveHandles.engine = engine;
  }, [engine]);
  useEffect(
    () => () => {
      liveHandles.engine = null;
    },
    [],
  );
  return null;
}

/// Mounted under the account provider, beside the engine's probe: journeys reload the account
/// to show a change of its capabilities at once.
export function AccountProbe(): null {
  const account = useAccount();
  useEffect(() => {
    liveHandles.account = account;
  }, [account]);
  useEffect(
    () => () => {
      liveHandles.account = null;
    },
    [],
  );
  return null;
}
