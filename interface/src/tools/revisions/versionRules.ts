/// The revisions panel's rules: labels, the write gate, the rows of the list, the sentences of a
/// pin or restore, and the pins and restores in flight. Pure.

import type { CapabilityState } from "../../session";
import type { RunList, RunSummary, Version } from "../../contract";
import { normaliseTitle } from "../../contract";
import { shortWordOf } from "../reports";

export const PIN_FAILED = "That version could not be pinned.";
export const RESTORE_FAILED = "That version could not be restored.";
export const MINT_BOUND_SENTENCE =
  "Couldn't complete that just now — too many preserved versions in the last hour for this draft. Nothing was changed; try again shortly.";
export const TITLE_REFUSED =
  "Couldn’t change the title. A read-only piece keeps its title. If this piece changed on another device, choose which text to keep, then try again.";
export const NEEDS_CONNECTION = "Needs a connection";
export const PIN_LABEL_MAX = 80;

const ORIGIN_LABELS: Readonly<Record<string, string>> = {
  manual: "Saved copy",
  pre_run: "Safety copy",
  restore: "Restored",
  conflict: "From another device",
  displaced: "Replaced version",
};

export function originLabel(origin: string): string {
  return ORIGIN_LABELS[origin] ?? "Saved copy";
}

export interface WriteGate {
  canWrite: boolean;
  reason: string | null;
}

export interface WriteGateInput {
  serverId: number | null;
  inConflict: boolean;
  capability: CapabilityState;
  online: boolean;
}

export function versionWriteGate({ serverId, inConflict, capability, online }: WriteGateInput): WriteGate {
  if (serverId === null || inConflict) return { canWrite: false, reason: null };
  if (capability === "absent") return { canWrite: false, reason: "Soon" };
  if (!online || capability === "unknown") return { canWrite: false, reason: NEEDS_CONNECTION };
  return { canWrite: true, reason: null };
}

export interface VersionRow {
  version: Version;
  latest: boolean;
  compareWith: Version | null;
}

export function newestFirst(versions: readonly Version[]): Version[] {
  return [...versions].sort((a, b) => b.versionNumber - a.versionNumber);
}

/// Rows of a list already sorted newest first.
export function versionRows(sorted: readonly Version[]): VersionRow[] {
  return sorted.map((version, index) => ({ version, latest: index === 0, compareWith: sorted[index + 1] ?? null }));
}

/// The text a blank title shows as.
export function shownTitle(title: string | null | undefined): string {
  return normaliseTitle(title);
}

/// The failure sentence of a pin or restore.
export function writeFailureSentence(error: unknown, fallback: string): string {
  const code = typeof error === "object" && error !== null ? (error as { code?: unknown }).code : undefined;
  return code === "mint_bound" ? MINT_BOUND_SENTENCE : fallback;
}

export function restoredSentence(versionNumber: number, displacedNumber: number | null): string {
  return displacedNumber === null
    ? `Restored v${versionNumber}.`
    : `Restored v${versionNumber}. Your previous text is kept as v${displacedNumber}.`;
}

/// The runs of one version number, for its chips.
export function runsOfVersion(runs: RunList | null, versionNumber: number): RunSummary[] {
  return runs?.runs.filter((run) => run.versionNumber === versionNumber) ?? [];
}

export function runChipWord(run: RunSummary): string {
  return run.tool === "passage-feedback" ? "Passage note" : shortWordOf(run.tool);
}

export type HandOverResult<T> = { status: "done"; result: T } | { status: "unsent"; error: unknown } | { status: "refused"; error: unknown };

/// Hands the draft's pending words over, then makes the request; the restore form then adopts
/// and relists, one after the other, only after the service agreed.
export async function handOverThenRequest<T>(steps: {
  handOver: () => Promise<unknown>;
  request: () => Promise<T>;
  adopt?: () => Promise<unknown>;
  relist?: () => Promise<unknown>;
}): Promise<HandOverResult<T>> {
  try {
    await steps.handOver();
  } catch (error) {
    return { status: "unsent", error };
  }
  let result: T;
  try {
    result = await steps.request();
  } catch (error) {
    return { status: "refused", error };
  }
  // The service has agreed by now, so the outcome is `done` whatever follows; a pull or list that
  // fails here leaves the next pull to bring the restored words in.
  if (steps.adopt) await steps.adopt().catch(() => undefined);
  if (steps.relist) await steps.relist().catch(() => undefined);
  return { status: "done", result };
}

export interface VersionOpsState {
  pins: ReadonlySet<string>;
  restores: ReadonlyMap<string, number>;
}

export const NO_VERSION_OPS: VersionOpsState = Object.freeze({ pins: new Set<string>(), restores: new Map<string, number>() });

export type VersionOpsAction =
  | { type: "pin"; localId: string }
  | { type: "pin-settled"; localId: string }
  | { type: "restore"; localId: string; versionId: number }
  | { type: "restore-settled"; localId: string };

export function versionOpsReducer(state: VersionOpsState, action: VersionOpsAction): VersionOpsState {
  switch (action.type) {
    case "pin":
      return state.pins.has(action.localId) ? state : { ...state, pins: new Set([...state.pins, action.localId]) };
    case "pin-settled": {
      if (!state.pins.has(action.localId)) return state;
      const pins = new Set(state.pins);
      pins.delete(action.localId);
      return { ...state, pins };
    }
    case "restore":
      return { ...state, restores: new Map([...state.restores, [action.localId, action.versionId]]) };
    case "restore-settled": {
      if (!state.restores.has(action.localId)) return state;
      const restores = new Map(state.restores);
      restores.delete(action.localId);
      return { ...state, restores };
    }
  }
}
