/// Reading what went wrong from a caught value: the service's code words, and the code words of
/// the library flows' own errors.

import { DeskApiError } from "../session";

/// The service's error code, or null when the failure did not come from the service.
export function serviceCode(error: unknown): string | null {
  return error instanceof DeskApiError ? error.code : null;
}

/// The code word of a library flow's error ("gone_forever", "unsent_writing"…): its `code` when
/// it has one, else its message.
export function flowCode(error: unknown): string | null {
  if (error instanceof DeskApiError) return null;
  if (typeof error === "object" && error !== null && "code" in error && typeof error.code === "string") return error.code;
  return error instanceof Error ? error.message : null;
}
