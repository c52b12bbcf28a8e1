/// Scalar types every desk record is built from.

import { z } from "zod";
import { isTimestamp } from "./time";

const INT32_MAX = 2_147_483_647;

/// A service identifier of drafts, versions, books, share links and comments.
export const ServerId = z.int().min(1).max(INT32_MAX);
export type ServerId = z.infer<typeof ServerId>;

/// A draft's revision on the service.
export const Rev = z.int().min(0).max(INT32_MAX);
export type Rev = z.infer<typeof Rev>;

/// An identifier the application makes: a create's `clientId`, a save's or resolve's `opId`,
/// a tool run's `runId`.
export const ClientRequestId = z.string().regex(/^[A-Za-z0-9_-]{8,64}$/);
export type ClientRequestId = z.infer<typeof ClientRequestId>;

/// An ISO-8601 date and time with seconds and zone, checked against the real calendar.
export const Timestamp = z.string().refine(isTimestamp, { message: "Invalid timestamp" });
export type Timestamp = z.infer<typeof Timestamp>;

export const DocumentKind = z.enum(["poem", "story"]);
export type DocumentKind = z.infer<typeof DocumentKind>;

export const VersionOrigin = z.enum(["manual", "pre_run", "restore", "conflict", "displaced"]);
export type VersionOrigin = z.infer<typeof VersionOrigin>;

export const ProjectKind = z.enum(["poem_collection", "story"]);
export type ProjectKind = z.infer<typeof ProjectKind>;

export const Paper = z.enum(["light", "dark", "sepia"]);
export type Paper = z.infer<typeof Paper>;

export const ExportFormat = z.enum(["docx", "pdf"]);
export type ExportFormat = z.infer<typeof ExportFormat>;

/// The coarse kind of a failure, as telemetry reports it and the sync transport classifies it.
export const ErrorKind = z.enum(["network", "timeout", "unauthorized", "http_4xx", "http_5xx", "storage", "unknown"]);
export type ErrorKind = z.infer<typeof ErrorKind>;

/// Character limits of a draft's plain text by kind.
export const BODY_LIMITS: Readonly<Record<DocumentKind, number>> = Object.freeze({ poem: 20_000, story: 60_000 });
