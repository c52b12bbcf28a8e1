/// The workshop reply stream request: one POST whose reply is read as server-sent events, or a
/// refusal before any event that says what the writer should be told.

import { CHAT_STREAM_PATH, ChatStreamErrorBody, ChatStreamRequest, type ChatStreamEvent } from "../../contract";
import { checkBaseUrl, createChatStreamParser } from "../../session";
import type { WorkshopStreamOperation } from "../desk";
import type { ChatOutcome } from "./chatOutcome";

export const SAVE_FIRST_SENTENCE = "Save to Lumeno first";
export const DIDNT_GO_THROUGH = "That didn't go through.";
export const SIGNED_OUT_SENTENCE = "You're signed out. Sign in to keep going.";
export const ONE_AT_A_TIME_SENTENCE = "One reply at a time. Wait for this one to finish.";
export const SERVER_PROBLEM_SENTENCE = "Lumeno had a problem.";

/// The failure of the stream request before any event.
export class ChatStreamRefused extends Error {
  readonly outcome: Extract<ChatOutcome, { kind: "notice" | "fallback" }>;

  constructor(outcome: Extract<ChatOutcome, { kind: "notice" | "fallback" }>) {
    super(outcome.kind);
    this.name = "ChatStreamRefused";
    this.outcome = outcome;
  }
}

/// The reply of a streaming fetch: its status, its body as bytes, and the body as text for refusals.
export interface StreamReply {
  readonly status: number;
  readonly body: ReadableStream<Uint8Array> | null;
  text(): Promise<string>;
}

export type StreamFetch = (
  url: string,
  init: { method: string; headers: Record<string, string>; body: string; signal?: AbortSignal },
) => Promise<StreamReply>;

export interface WorkshopStreamOptions {
  baseUrl: string;
  getToken: () => string | null | Promise<string | null>;
  fetchImpl: StreamFetch;
  onUnauthorized: () => void;
}

const notice = (message: string) => new ChatStreamRefused({ kind: "notice", message });

/// The writer's sentence for a refused stream, or null when the refusal is shown as a fallback.
export function chatRefusalSentence(status: number, body: unknown): string | null {
  if (status === 401) return SIGNED_OUT_SENTENCE;
  if (status === 409) return ONE_AT_A_TIME_SENTENCE;
  if (status >= 500) return null;
  if (body === null) return null;
  if (typeof body === "object" && typeof (body as { message?: unknown }).message === "string") {
    const message = (body as { message: string }).message;
    if (message.trim() !== "") return message;
  }
  return DIDNT_GO_THROUGH;
}

async function readBodyJson(reply: StreamReply): Promise<unknown> {
  try {
    const text = await reply.text();
    return text.trim() === "" ? null : (JSON.parse(text) as unknown);
  } catch {
    return null;
  }
}

async function* readEvents(body: ReadableStream<Uint8Array>): AsyncGenerator<ChatStreamEvent> {
  const reader = body.getReader();
  const decoder = new TextDecoder("utf-8");
  const parser = createChatStreamParser();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      // `stream: true` holds back a code point split across two pieces until the next one.
      for (const event of parser.feed(decoder.decode(value, { stream: true }))) yield event;
      if (parser.sawTerminal) return;
    }
    for (const event of parser.feed(decoder.decode())) yield event;
    if (parser.sawTerminal) return;
    for (const event of parser.finish()) yield event;
  } finally {
    reader.cancel().catch(() => undefined);
  }
}

/// Builds the stream operation for one session binding; the base URL is checked once, here.
export function createWorkshopStream(options: WorkshopStreamOptions): WorkshopStreamOperation {
  checkBaseUrl(options.baseUrl);
  const url = `${options.baseUrl}${CHAT_STREAM_PATH}`;

  return async function* stream(draftId, message, signal) {
    if (draftId === null) throw notice(SAVE_FIRST_SENTENCE);
    const request = ChatStreamRequest.safeParse({ target: "workshop", draftId, message });
    if (!request.success) throw notice(DIDNT_GO_THROUGH);
    const token = await options.getToken();
    if (!token) throw notice(SIGNED_OUT_SENTENCE);

    const reply = await options.fetchImpl(url, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        Accept: "text/event-stream",
        "x-lumeno-client": "native",
        Authorization: `Bearer ${token}`,
      },
      body: JSON.stringify(request.data),
      ...(signal ? { signal } : {}),
    });

    if (reply.status < 200 || reply.status > 299) {
      const body = await readBodyJson(reply);
      if (reply.status === 401) options.onUnauthorized();
      const errorBody = ChatStreamErrorBody.safeParse(body);
      if (errorBody.success && errorBody.data.error === "server_error") throw notice(SERVER_PROBLEM_SENTENCE);
      const sentence = chatRefusalSentence(reply.status, body);
      throw sentence === null ? new ChatStreamRefused({ kind: "fallback" }) : notice(sentence);
    }
    if (reply.body === null) throw new ChatStreamRefused({ kind: "fallback" });
    yield* readEvents(reply.body);
  };
}
