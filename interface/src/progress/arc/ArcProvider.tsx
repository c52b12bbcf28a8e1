/// Reads the writer's-arc overview when asked (the library home asks when shown and after each
/// pull), sends report requests one at a time, and keeps every whole report it has seen for as
/// long as the signed-in writer.

import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import type { ArcOverview, ArcReportReply, ArcRequestReply, FullArcReport } from "../../contract";
import type { CapabilityState } from "../../session";
import { createReadThrottle, READ_MIN_INTERVAL_MS } from "../readThrottle";
import { runArcRequest } from "./arcRequest";
import { ArcContext, type ArcRead, type ArcRequestResult, type ArcState } from "./arcState";

/// The three desk calls of the arc; the desk client provides them.
export interface ArcDesk {
  getArcOverview(): Promise<ArcOverview>;
  requestArc(): Promise<ArcRequestReply>;
  getArcReport(reportId: number): Promise<ArcReportReply>;
}

export interface ArcProviderProps {
  desk: ArcDesk;
  /// The state of the capability word `arc`.
  capability: CapabilityState;
  /// The engine's online flag.
  online: boolean;
  /// The account's reload; a new report changes what the account may run.
  reloadAccount: () => Promise<void>;
  /// Milliseconds; the system clock when absent.
  now?: () => number;
  minIntervalMs?: number;
  children?: ReactNode;
}

interface Reading {
  read: ArcRead;
  overview: ArcOverview | null;
  failed: boolean;
}

export function ArcProvider({
  desk,
  capability,
  online,
  reloadAccount,
  now = Date.now,
  minIntervalMs = READ_MIN_INTERVAL_MS,
  children,
}: ArcProviderProps) {
  const [reading, setReading] = useState<Reading>({ read: "pending", overview: null, failed: false });
  const [pending, setPending] = useState(false);
  const [throttle] = useState(() => createReadThrottle({ clock: now, minIntervalMs }));
  const [cache] = useState(() => new Map<number, FullArcReport>());
  // Read through refs so that a read queued behind another, or a request's later steps, use the
  // latest desk, capability and overview.
  const deskRef = useRef(desk);
  deskRef.current = desk;
  const capabilityRef = useRef(capability);
  capabilityRef.current = capability;
  const reloadRef = useRef(reloadAccount);
  reloadRef.current = reloadAccount;
  const overviewRef = useRef<ArcOverview | null>(null);
  const lastReadRef = useRef<ArcOverview | null>(null);
  const requesting = useRef(false);

  const readOnce = useCallback(async () => {
    try {
      const overview = await deskRef.current.getArcOverview();
      overviewRef.current = overview;
      lastReadRef.current = overview;
      setReading({ read: "settled", overview, failed: false });
    } catch {
      // The failure shows as stale counts; the desk client has already reported it.
      lastReadRef.current = null;
      setReading((current) => ({ ...current, read: "settled", failed: true }));
    }
  }, []);

  const read = useCallback(
    (force: boolean) => (capabilityRef.current === "absent" ? Promise.resolve() : throttle.read(force, readOnce)),
    [throttle, readOnce],
  );

  const readOverview = useCallback(async () => {
    if (capabilityRef.current === "absent") return null;
    await read(true);
    return lastReadRef.current;
  }, [read]);

  const refresh = useCallback(() => read(false), [read]);

  const request = useCallback(async (): Promise<ArcRequestResult> => {
    if (requesting.current) return { kind: "refusal", text: "" };
    requesting.current = true;
    setPending(true);
    try {
      return await runArcRequest(
        {
          send: () => deskRef.current.requestArc(),
          cache: (report) => cache.set(report.id, report),
          reloadAccount: () => reloadRef.current(),
          readOverview,
        },
        overviewRef.current,
      );
    } finally {
      requesting.current = false;
      setPending(false);
    }
  }, [cache, readOverview]);

  const reportFor = useCallback((id: number) => cache.get(id) ?? null, [cache]);

  const loadReport = useCallback(
    async (id: number) => {
      const cached = cache.get(id);
      if (cached !== undefined) return cached;
      const { report } = await deskRef.current.getArcReport(id);
      cache.set(report.id, report);
      return report;
    },
    [cache],
  );

  const value = useMemo<ArcState>(
    () => ({
      capability,
      read: reading.read,
      overview: reading.overview,
      countsStale: reading.failed || !online,
      pending,
      refresh,
      request,
      reportFor,
      loadReport,
    }),
    [capability, reading, online, pending, refresh, request, reportFor, loadReport],
  );

  return <ArcContext.Provider value={value}>{children}</ArcContext.Provider>;
}
