/// The session and engine values the interface's providers currently give, kept where the page
/// hooks can reach them from outside React. Written only by the probe components.

import type { AuthValue } from "../session/authContext";
import type { EngineContextValue } from "../writing-core/provider/engineContext";

export interface LiveHandles {
  auth: AuthValue | null;
  engine: EngineContextValue | null;
}

export const liveHandles: LiveHandles = { auth: null, engine: null };
