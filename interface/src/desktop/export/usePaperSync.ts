import { useCallback, useEffect, useRef, useState } from "react";

import type { Account, Paper } from "../../contract";
import type { CapabilityState } from "../../session";
import { createPaperSyncDriver } from "./paperSyncDriver";

export interface PaperSyncInputs {
  /// The preferences file has been read.
  prefsReady: boolean;
  /// The local preference `theme`.
  localPaper: Paper;
  setLocalPaper(paper: Paper): void;
  /// The account as last read; a new object after every read.
  account: Account | null;
  /// The `preferences` capability.
  capability: CapabilityState;
  online: boolean;
  /// The desk client's preference update: `setPreferences({ paper })`.
  sendPaper(paper: Paper): Promise<unknown>;
}

export interface PaperSyncValue {
  /// The writer chose a paper (after the local preference was set).
  choosePaper(paper: Paper): void;
}

/// The app shell's paper report: keeps the writer's paper in step with the service for as long
/// as the shell lives.
export function usePaperSync(inputs: PaperSyncInputs): PaperSyncValue {
  const latest = useRef(inputs);
  latest.current = inputs;
  const [driver] = useState(() =>
    createPaperSyncDriver(
      {
        localPaper: () => latest.current.localPaper,
        adopt: (paper) => latest.current.setLocalPaper(paper),
        send: (paper) => latest.current.sendPaper(paper),
      },
      inputs.online,
      inputs.capability,
    ),
  );
  const { prefsReady, account, capability, online } = inputs;

  const seenOnline = useRef(online);
  useEffect(() => {
    if (seenOnline.current === online) return;
    seenOnline.current = online;
    driver.dispatch({ type: "connection", online });
  }, [driver, online]);

  const seenCapability = useRef(capability);
  useEffect(() => {
    if (seenCapability.current === capability) return;
    seenCapability.current = capability;
    driver.dispatch({ type: "capability", capability });
  }, [driver, capability]);

  useEffect(() => {
    if (!prefsReady || account === null) return;
    driver.dispatch({ type: "account_read", row: account.preferences ?? null, capability, local: latest.current.localPaper });
  }, [driver, prefsReady, account, capability]);

  useEffect(() => () => driver.dispatch({ type: "signed_out" }), [driver]);

  const choosePaper = useCallback((paper: Paper) => driver.dispatch({ type: "choice", paper }), [driver]);
  return { choosePaper };
}
