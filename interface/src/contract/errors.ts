/// The service's error body and the code words the application handles.

import { z } from "zod";

export const ERROR_CODES = [
  "unauthorized",
  "not_found",
  "invalid_request",
  "payload_too_large",
  "rate_limited",
  "mint_bound",
  "server_error",
  "in_flight",
  "unsupported_kind",
  "retry_later",
  "not_poem_like",
  "published_work",
  "order_stale",
  "empty_draft",
  "not_eligible",
  "handoff_expired",
  "rev_stale",
  "in_trashed_book",
  "not_available",
  "gone_forever",
] as const;

export const ErrorCode = z.enum(ERROR_CODES);
export type ErrorCode = z.infer<typeof ErrorCode>;

/// Service codes whose failure may succeed when sent again later.
export const RETRYABLE_ERROR_CODES: ReadonlySet<ErrorCode> = new Set<ErrorCode>([
  "rate_limited",
  "server_error",
  "retry_later",
]);

/// The service's error body. A code outside the vocabulary fails the whole envelope, so the
/// caller falls back to classifying the failure by its HTTP status.
export const ErrorEnvelope = z.object({
  error: z.object({
    code: ErrorCode,
    message: z.string(),
    reason: z.string().max(40).optional(),
    projectId: z.int().min(1).optional(),
    rev: z.int().min(0).optional(),
    field: z.string().max(40).optional(),
    line: z.int().min(1).optional(),
  }),
});
export type ErrorEnvelope = z.infer<typeof ErrorEnvelope>;
