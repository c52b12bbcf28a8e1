/// Test-hook builds only: publishes the live session, the browser sign-in hand-over and, for a
/// signed-in writer, the live engine and account, so journeys drive the interface's real providers rather than copies of them.

import { useEffect } from "react";

import { useAccount } from "../session/useAccount";
import { useAuth } from "../session/useAuth";
import { useNativeAuth } from "../session/useNativeAuth";
import { useEngine } from "../writing-core/provider/useEngine";
import { liveHandles, type LiveHandles } from "./liveHandles";

/// Keeps the handle at the value its provider gives now; the handle goes with the probe.
function usePublished<K extends keyof LiveHandles>(key: K, value: LiveHandles[K]): void {
  useEffect(() => {
    liveHandles[key] = value;
  }, [key, value]);
  useEffect(
    () => () => {
      liveHandles[key] = null as LiveHandles[K];
    },
    [key],
  );
}

/// Mounted under the session and hand-over providers, in every session state.
export function HookProbe(): null {
  usePublished("auth", useAuth());
  usePublished("nativeAuth", useNativeAuth());
  return null;
}

/// Mounted under the engine provider, which exists only while a writer is signed in; the
/// handle goes when the engine does (sign-out, another account).
export function EngineProbe(): null {
  usePublished("engine", useEngine());
  return null;
}

/// Mounted under the account provider, beside the engine's probe: journeys reload the account
/// to show a change of its capabilities at once.
export function AccountProbe(): null {
  usePublished("account", useAccount());
  return null;
}
