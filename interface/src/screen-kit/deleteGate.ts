/// Whether a draft may be deleted for good, and what to say when it may not.

import type { CapabilityState } from "../session";
import { serviceCode } from "./errorCodes";

export const RESOLVE_FIRST = "Resolve its unsent changes first.";

export interface DeleteGateInput {
  /// The draft has a server id.
  readonly synced: boolean;
  /// Its conflict is kept or its sending stopped in error.
  readonly unresolved: boolean;
  /// The `delete` capability.
  readonly capability: CapabilityState;
  readonly online: boolean;
  /// What to say while offline or while the capability is not known.
  readonly blockedReason: string;
}

export interface DeleteGate {
  readonly canDelete: boolean;
  readonly reason: string | null;
}

/// The first rule that stops the delete, with its reason; unsent changes come before any
/// capability or connection reason, since they are what the writer must act on.
export function deleteGate(input: DeleteGateInput): DeleteGate {
  if (!input.synced) return { canDelete: false, reason: null };
  if (input.unresolved) return { canDelete: false, reason: RESOLVE_FIRST };
  if (input.capability === "absent") return { canDelete: false, reason: "Soon" };
  if (!input.online || input.capability === "unknown") return { canDelete: false, reason: input.blockedReason };
  return { canDelete: true, reason: null };
}

/// The sentence for a failed book change the writer can act on, or null for the caller's own.
export function bookErrorSentence(error: unknown): string | null {
  return serviceCode(error) === "order_stale" ? "The order is out of date — reload and try again." : null;
}
