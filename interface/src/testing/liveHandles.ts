/// The session, hand-over and engine values the interface's providers currently give, kept where the page
/// hooks can reach them from outside React. Written only by the probe components.

import type { AccountValue } from "../session/accountContext";
import type { AuthValue } from "../session/authContext";
import type { NativeAuthValue } from "../session/nativeAuthContext";
import type { EngineContextValue } from "../writing-core/provider/engineContext";

export interface LiveHandles {
  auth: AuthValue | null;
  nativeAuth: NativeAuthValue | null;
  engine: EngineContextValue | null;
  account: AccountValue | null;
}

export const liveHandles: LiveHandles = { auth: null, nativeAuth: null, engine: null, account: null };
