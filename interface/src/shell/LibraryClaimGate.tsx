/// Holds the window's interface back until the host has claimed the data folder for this
/// session. While another session of Lumeno holds it (the same writer logged in twice, or a home
/// folder shared between machines), the whole window says so and nothing below mounts: no
/// preference or library read, so nothing this window could write over the other's words.

import { useEffect, useState, type ReactNode } from "react";

import { HostCallError } from "../host/bridge";
import { storeClaim } from "../host/libraryStore";
import { OPENING_SENTENCE } from "./SessionGate";

export const LIBRARY_LOCKED_SENTENCE =
  "Your library is open in another session of Lumeno, so this window left it closed. Close Lumeno there, then open it here again. Nothing was changed.";

type Claim = "waiting" | "held" | "locked";

export interface LibraryClaimGateProps {
  children: ReactNode;
  /// The host's claim unless a test gives its own.
  claim?: () => Promise<void>;
}

export function LibraryClaimGate({ children, claim = storeClaim }: LibraryClaimGateProps) {
  const [state, setState] = useState<Claim>("waiting");
  useEffect(() => {
    let live = true;
    claim().then(
      () => {
        if (live) setState("held");
      },
      (failure: unknown) => {
        if (!live) return;
        // Any other failure (no data folder, say) is the library's to report when it opens.
        setState(failure instanceof HostCallError && failure.code === "store_locked" ? "locked" : "held");
      },
    );
    return () => {
      live = false;
    };
  }, [claim]);

  if (state === "held") return children;
  return (
    <div className="app-frame">
      {state === "locked" ? (
        <div className="library-locked" role="alert">
          <p>{LIBRARY_LOCKED_SENTENCE}</p>
        </div>
      ) : (
        <div className="session-opening">
          <p className="meta">{OPENING_SENTENCE}</p>
        </div>
      )}
    </div>
  );
}
