/// Handles on the session and the engine, for journeys against the stand-in desk service:
/// `auth()` is the value `useAuth` gives, `nativeAuth()` the value `useNativeAuth` gives (the
/// browser sign-in hand-over), `engine()` the value `useEngine` gives and `account()` the value
/// `useAccount` gives (each null while no writer is signed in or before the providers have
/// mounted).

import type { AccountValue } from "../../session/accountContext";
import type { AuthValue } from "../../session/authContext";
import type { NativeAuthValue } from "../../session/nativeAuthContext";
import type { EngineContextValue } from "../../writing-core/provider/engineContext";
import { liveHandles } from "../liveHandles";

export const hooks = {
  auth: (): AuthValue | null => liveHandles.auth,
  nativeAuth: (): NativeAuthValue | null => liveHandles.nativeAuth,
  engine: (): EngineContextValue | null => liveHandles.engine,
  account: (): AccountValue | null => liveHandles.account,
};
