/// The workshop conversation about a draft.

import { z } from "zod";
import { Rev, ServerId, Timestamp } from "./scalars";

export const WORKSHOP_MESSAGE_MAX = 2_000;

/// The stream lies outside the desk prefix.
export const CHAT_STREAM_PATH = "/api/chat/stream/";

export const WorkshopMessage = z.object({
  id: ServerId,
  role: z.enum(["user", "assistant"]),
  content: z.string(),
  draftRev: Rev.nullable(),
  createdAt: Timestamp,
});
export type WorkshopMessage = z.infer<typeof WorkshopMessage>;

export const WorkshopTranscript = z.object({
  draftId: ServerId,
  messages: z.array(WorkshopMessage),
  truncated: z.boolean(),
});
export type WorkshopTranscript = z.infer<typeof WorkshopTranscript>;

export const ClearWorkshopReply = z.object({
  draftId: ServerId,
  cleared: z.int().min(0),
});
export type ClearWorkshopReply = z.infer<typeof ClearWorkshopReply>;

export const ChatStreamRequest = z.strictObject({
  target: z.literal("workshop"),
  draftId: ServerId,
  message: z.string().min(1).max(WORKSHOP_MESSAGE_MAX),
});
export type ChatStreamRequest = z.infer<typeof ChatStreamRequest>;

export const ChatStreamErrorBody = z.object({
  error: z.enum([
    "unauthorized",
    "forbidden",
    "unsupported_media_type",
    "bad_request",
    "too_large",
    "auth",
    "not_found",
    "invalid",
    "limit",
    "rate_limited",
    "in_flight",
    "server_error",
  ]),
  message: z.string().optional(),
});
export type ChatStreamErrorBody = z.infer<typeof ChatStreamErrorBody>;

/// One event of the reply stream, by its event name.
export const ChatStreamEvent = z.discriminatedUnion("event", [
  z.object({ event: z.literal("delta"), data: z.object({ text: z.string() }) }),
  z.object({ event: z.literal("done"), data: z.object({ reply: z.string() }) }),
  z.object({ event: z.literal("error"), data: z.object({ message: z.string() }) }),
]);
export type ChatStreamEvent = z.infer<typeof ChatStreamEvent>;
