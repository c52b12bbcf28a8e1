import { describe, expect, it, vi } from "vitest";
import type { ChatStreamEvent } from "../../contract";
import { byteBody, sse } from "./testing/streams";
import { ChatStreamRefused, createWorkshopStream, type StreamReply } from "./workshopStream";

const BASE = "https://lumeno.example";

function setup(reply: StreamReply | (() => Promise<StreamReply>), token: string | null = "tok-1") {
  const fetchImpl = vi.fn(async () => (typeof reply === "function" ? reply() : reply));
  const onUnauthorized = vi.fn();
  const stream = createWorkshopStream({ baseUrl: BASE, getToken: () => token, fetchImpl, onUnauthorized });
  return { stream, fetchImpl, onUnauthorized };
}

async function collect(events: AsyncIterable<ChatStreamEvent>): Promise<ChatStreamEvent[]> {
  const out: ChatStreamEvent[] = [];
  for await (const event of events) out.push(event);
  return out;
}

async function refusal(events: AsyncIterable<ChatStreamEvent>): Promise<ChatStreamRefused> {
  try {
    await collect(events);
  } catch (error) {
    if (error instanceof ChatStreamRefused) return error;
    throw error;
  }
  throw new Error("expected a refusal");
}

const okReply = (body: ReadableStream<Uint8Array> | null): StreamReply => ({ status: 200, body, text: async () => "" });
const refused = (status: number, text: string): StreamReply => ({ status, body: null, text: async () => text });

describe("createWorkshopStream", () => {
  it("posts the request with its headers and hands on events, decoding UTF-8 split across pieces", async () => {
    const bytes = new TextEncoder().encode(sse("delta", { text: "é moon" }));
    const { body, seen } = byteBody([bytes.slice(0, 30), bytes.slice(30), sse("done", { reply: "é moon" })]);
    const { stream, fetchImpl } = setup(okReply(body));
    const events = await collect(stream(7, "Is the turn earned?", undefined));

    expect(events).toEqual([
      { event: "delta", data: { text: "é moon" } },
      { event: "done", data: { reply: "é moon" } },
    ]);
    expect(seen.cancelled).toBe(true);
    const [url, init] = fetchImpl.mock.calls[0]! as unknown as [string, { headers: Record<string, string>; body: string; method: string }];
    expect(url).toBe("https://lumeno.example/api/chat/stream/");
    expect(init.method).toBe("POST");
    expect(init.headers).toEqual({
      "Content-Type": "application/json",
      Accept: "text/event-stream",
      "x-lumeno-client": "native",
      Authorization: "Bearer tok-1",
    });
    expect(JSON.parse(init.body)).toEqual({ target: "workshop", draftId: 7, message: "Is the turn earned?" });
  });

  it("stops reading at the terminal event and hands on what finish gives at the end of the bytes", async () => {
    const after = byteBody([sse("done", { reply: "ok" }), sse("delta", { text: "late" })]);
    expect(await collect(setup(okReply(after.body)).stream(7, "hi", undefined))).toEqual([{ event: "done", data: { reply: "ok" } }]);
    expect(after.seen.pulled).toBe(1);

    const unterminated = byteBody([sse("delta", { text: "a" })]);
    expect(await collect(setup(okReply(unterminated.body)).stream(7, "hi", undefined))).toEqual([{ event: "delta", data: { text: "a" } }]);
  });

  it.each([
    ["no draft id", null, "hi", "tok", { kind: "notice", message: "Save to Lumeno first" }],
    ["an empty message", 7, "", "tok", { kind: "notice", message: "That didn't go through." }],
    ["a message over 2,000 characters", 7, "x".repeat(2_001), "tok", { kind: "notice", message: "That didn't go through." }],
    ["no token", 7, "hi", null, { kind: "notice", message: "You're signed out. Sign in to keep going." }],
  ] as const)("refuses before sending with %s", async (_name, draftId, message, token, outcome) => {
    const { stream, fetchImpl } = setup(okReply(null), token);
    expect((await refusal(stream(draftId, message, undefined))).outcome).toEqual(outcome);
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it.each([
    [401, "", { kind: "notice", message: "You're signed out. Sign in to keep going." }],
    [409, '{"error":"in_flight"}', { kind: "notice", message: "One reply at a time. Wait for this one to finish." }],
    [503, '{"error":"server_error"}', { kind: "notice", message: "Lumeno had a problem." }],
    [500, "oops", { kind: "fallback" }],
    [429, '{"error":"rate_limited","message":"Slow down a little."}', { kind: "notice", message: "Slow down a little." }],
    [400, '{"error":"bad_request","message":"  "}', { kind: "notice", message: "That didn't go through." }],
    [400, "", { kind: "fallback" }],
  ] as const)("a %i reply with body %j is refused as %j", async (status, text, outcome) => {
    const { stream, onUnauthorized } = setup(refused(status, text));
    expect((await refusal(stream(7, "hi", undefined))).outcome).toEqual(outcome);
    expect(onUnauthorized).toHaveBeenCalledTimes(status === 401 ? 1 : 0);
  });

  it("a 200 reply without a body is a fallback", async () => {
    const error = await refusal(setup(okReply(null)).stream(7, "hi", undefined));
    expect(error.outcome).toEqual({ kind: "fallback" });
    expect(error.name).toBe("ChatStreamRefused");
    expect(error.message).toBe("fallback");
  });

  it("refuses a base URL that is not a bare secure origin when built", () => {
    expect(() => createWorkshopStream({ baseUrl: "http://lumeno.example", getToken: () => "t", fetchImpl: vi.fn(), onUnauthorized: vi.fn() })).toThrow();
  });
});
