/// Reads the writer's progress at the moments the engine gives (when it becomes ready and after
/// each pull), keeps the last good snapshot, and sends goal changes. There is no timer of its
/// own: reads follow the engine's pulls through a 30-second throttle.

import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type ReactNode } from "react";
import type { ArchiveGoalReply, GoalInput, ProgressSnapshot, SetGoalReply } from "../contract";
import type { CapabilityState } from "../session/accountState";
import { goalRefusalOf } from "./goalRefusal";
import { ProgressContext } from "./progressContext";
import { INITIAL_PROGRESS_READING, nextProgressReading, type GoalChangeResult, type ProgressState } from "./progressState";
import { createReadThrottle, READ_MIN_INTERVAL_MS } from "./readThrottle";

/// The three desk calls the region makes; the desk client provides them.
export interface ProgressDesk {
  getProgress(): Promise<ProgressSnapshot>;
  setGoal(goal: GoalInput): Promise<SetGoalReply>;
  archiveGoal(): Promise<ArchiveGoalReply>;
}

export interface ProgressProviderProps {
  desk: ProgressDesk;
  /// The state of the capability word `progress`.
  capability: CapabilityState;
  engineStatus: string;
  lastPullAt: string | number | null;
  online: boolean;
  /// Milliseconds; the system clock when absent.
  now?: () => number;
  minIntervalMs?: number;
  children?: ReactNode;
}

export function ProgressProvider({
  desk,
  capability,
  engineStatus,
  lastPullAt,
  online,
  now = Date.now,
  minIntervalMs = READ_MIN_INTERVAL_MS,
  children,
}: ProgressProviderProps) {
  const [reading, dispatch] = useReducer(nextProgressReading, INITIAL_PROGRESS_READING);
  const [throttle] = useState(() => createReadThrottle({ clock: now, minIntervalMs }));
  // Read through refs so that a read queued behind another uses the latest desk and capability.
  const deskRef = useRef(desk);
  deskRef.current = desk;
  const capabilityRef = useRef(capability);
  capabilityRef.current = capability;

  // Goal changes and reads are ordered by these: a read that a goal change started or ended
  // under may have been answered before the change, so it never replaces the change's snapshot;
  // of two goal changes, only the later one's reply is adopted.
  const changeMoves = useRef(0);
  const changesOut = useRef(0);
  const lastChange = useRef(0);

  const readOnce = useCallback(async () => {
    const movesAtStart = changeMoves.current;
    try {
      const snapshot = await deskRef.current.getProgress();
      if (changeMoves.current !== movesAtStart || changesOut.current > 0) return;
      dispatch({ kind: "adopted", snapshot });
    } catch {
      // The failure shows as staleness; the desk client has already reported it.
      dispatch({ kind: "readFailed" });
    }
  }, []);

  const read = useCallback(
    (force: boolean) => (capabilityRef.current === "absent" ? Promise.resolve() : throttle.read(force, readOnce)),
    [throttle, readOnce],
  );

  useEffect(() => {
    if (engineStatus === "ready") void read(false);
  }, [read, engineStatus, lastPullAt, capability]);

  const change = useCallback(async (send: () => Promise<{ snapshot: ProgressSnapshot }>): Promise<GoalChangeResult> => {
    const ticket = ++lastChange.current;
    changeMoves.current += 1;
    changesOut.current += 1;
    try {
      const reply = await send();
      if (ticket === lastChange.current) dispatch({ kind: "adopted", snapshot: reply.snapshot });
      return { ok: true };
    } catch (error) {
      return { ok: false, refusal: goalRefusalOf(error) };
    } finally {
      changesOut.current -= 1;
      changeMoves.current += 1;
    }
  }, []);

  const refresh = useCallback(() => read(true), [read]);
  const setGoal = useCallback((input: GoalInput) => change(() => deskRef.current.setGoal(input)), [change]);
  const archiveGoal = useCallback(() => change(() => deskRef.current.archiveGoal()), [change]);

  const value = useMemo<ProgressState>(
    () => ({
      capability,
      status: reading.status,
      snapshot: reading.snapshot,
      stale: reading.failed || !online,
      refresh,
      setGoal,
      archiveGoal,
    }),
    [capability, reading, online, refresh, setGoal, archiveGoal],
  );

  return <ProgressContext.Provider value={value}>{children}</ProgressContext.Provider>;
}
