/// Handles on the session and the engine, for journeys against the stand-in desk service:
/// `auth()` is the value `useAuth` gives, `engine()` the value `useEngine` gives (null while no
/// writer is signed in or before the providers have mounted).

import type { AuthValue } from "../../session/authContext";
import type { EngineContextValue } from "../../writing-core/provider/engineContext";
import { liveHandles } from "../liveHandles";

export const hooks = {
  auth: (): AuthValue | null => liveHandles.auth,
  engine: (): EngineContextValue | null => liveHandles.engine,
};
