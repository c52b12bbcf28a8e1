/// The telemetry contract: the events the application may describe itself with, the context
/// they are kept under, and the guard that keeps document text and secrets out of them.

import { z } from "zod";
import { ErrorKind, Timestamp } from "../contract";

const count = () => z.int().min(0);
const attempts = () => z.int().min(1);
const variant = <T extends string, S extends z.ZodRawShape>(event: T, shape: S) =>
  z.strictObject({ event: z.literal(event), ts: Timestamp, ...shape });

export const TelemetryEvent = z.discriminatedUnion("event", [
  variant("app_open", { coldStart: z.boolean() }),
  variant("app_background", {}),
  variant("app_error", { name: z.string().max(64), fatal: z.boolean(), area: z.string().max(64).optional() }),
  variant("sync_save_ok", {
    outcome: z.enum(["saved", "noop"]),
    latencyMs: count(),
    queueDepth: count(),
    attempts: attempts(),
  }),
  variant("sync_save_conflict", { preserved: z.boolean(), latencyMs: count() }),
  variant("sync_save_failed", { errorKind: ErrorKind, attempts: attempts(), willRetry: z.boolean() }),
  variant("sync_pull_ok", { documents: count(), latencyMs: count() }),
  variant("sync_pull_failed", { errorKind: ErrorKind }),
  variant("sync_conflict_resolved", { choice: z.enum(["keep_mine", "keep_server"]) }),
  variant("sync_queue_depth", { depth: count(), oldestPendingMs: count() }),
  variant("sync_gone", { hidden: count(), markedGone: count(), pruned: count() }),
  variant("sync_recovered", { replayed: count() }),
  variant("tool_run", {
    toolKey: z.string().max(64),
    outcome: z.enum(["ok", "refused", "failed", "cancelled", "timed_out", "unavailable"]),
    cached: z.boolean(),
    latencyMs: count(),
  }),
  variant("api_failure", { endpoint: z.string().max(128), status: z.int().min(0).max(599), errorKind: ErrorKind }),
]);
export type TelemetryEvent = z.infer<typeof TelemetryEvent>;

export const TelemetryContext = z.strictObject({
  app: z.enum(["lumeno", "quillmark"]).optional(),
  platform: z.enum(["ios", "android", "macos", "windows", "web"]),
  env: z.enum(["development", "preview", "production"]),
  appVersion: z.string().max(32),
  build: z.string().max(32),
  osVersion: z.string().max(32).optional(),
  launchId: z.string().min(8).max(64),
  signedIn: z.boolean(),
});
export type TelemetryContext = z.infer<typeof TelemetryContext>;

export const TELEMETRY_BATCH_MAX = 200;

export const TelemetryBatch = z.strictObject({
  contractVersion: z.literal(1),
  context: TelemetryContext,
  events: z.array(TelemetryEvent).max(TELEMETRY_BATCH_MAX),
});
export type TelemetryBatch = z.infer<typeof TelemetryBatch>;

/// Member names no event may carry at any depth: they would hold document text or secrets.
export const TELEMETRY_FORBIDDEN_KEYS: readonly string[] = [
  "body",
  "contentJson",
  "content_json",
  "install_id",
  "title",
  "text",
  "email",
  "token",
  "message",
  "code",
  "verifier",
  "codeVerifier",
  "identityToken",
  "authorizationCode",
  "nonce",
  "refreshToken",
  "installId",
];

const FORBIDDEN_DEPTH_LIMIT = 16;

/// True when a forbidden member name appears within the first 16 levels of `value`.
export function hasForbiddenKey(value: unknown, depth = 0): boolean {
  if (depth > FORBIDDEN_DEPTH_LIMIT || typeof value !== "object" || value === null) return false;
  if (Array.isArray(value)) return value.some((entry) => hasForbiddenKey(entry, depth + 1));
  return Object.entries(value).some(
    ([key, member]) => TELEMETRY_FORBIDDEN_KEYS.includes(key) || hasForbiddenKey(member, depth + 1),
  );
}
