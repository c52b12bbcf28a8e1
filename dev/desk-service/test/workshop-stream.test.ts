/// The workshop reply stream: event framing (each event ended by a blank line), what the
/// transcript keeps, and the stream's own refusal bodies.

import { beforeEach, describe, expect, it, vi } from "vitest";
import { ChatStreamErrorBody, ChatStreamEvent, WorkshopTranscript } from "../src/contract";
import { frameEvent } from "../src/event-stream";
import { type Harness, useHarness } from "./harness";

/// Splits a stream body into blocks the way a strict reader must: every event ends with "\n\n".
function blocks(text: string): string[] {
  expect(text.endsWith("\n\n")).toBe(true);
  return text.slice(0, -2).split("\n\n");
}

function parseBlock(block: string): unknown {
  const lines = block.split("\n");
  const event = lines.find((l) => l.startsWith("event: "))?.slice("event: ".length);
  const data = lines.filter((l) => l.startsWith("data: ")).map((l) => l.slice("data: ".length)).join("\n");
  return ChatStreamEvent.parse({ event, data: JSON.parse(data) });
}

describe("event framing", () => {
  it.each([
    [{ event: "delta", data: { text: "two\nlines" } }, 'event: delta\ndata: {"text":"two\\nlines"}\n\n'],
    [{ event: "done", data: { reply: "" } }, 'event: done\ndata: {"reply":""}\n\n'],
  ])("frames %j on one data line", (event, wire) => {
    expect(frameEvent(event)).toBe(wire);
  });
});

describe("workshop stream", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const poemId = (h: Harness) => h.service.control.drafts().find((d) => d.kind === "poem")?.id ?? 0;
  const ask = (h: Harness, body: unknown, token?: string | null) =>
    h.send("POST", "/api/chat/stream/", { body, ...(token === undefined ? {} : { token }) });

  it("streams deltas then done, whose reply is the deltas joined, and keeps both turns", async () => {
    const h = harness();
    const id = poemId(h);
    const before = WorkshopTranscript.parse((await h.send("GET", `/api/v1/desk/drafts/${id}/workshop/`)).json);
    const sent = await ask(h, { target: "workshop", draftId: id, message: "Is the ending earned?" });
    expect(sent.status).toBe(200);
    expect(sent.headers.get("content-type")).toMatch(/^text\/event-stream/);
    const events = blocks(sent.text).map(parseBlock) as { event: string; data: { text?: string; reply?: string } }[];
    const last = events.at(-1);
    expect(last?.event).toBe("done");
    expect(events.slice(0, -1).every((e) => e.event === "delta")).toBe(true);
    expect(events.slice(0, -1).map((e) => e.data.text).join("")).toBe(last?.data.reply);

    const after = WorkshopTranscript.parse((await h.send("GET", `/api/v1/desk/drafts/${id}/workshop/`)).json);
    expect(after.messages.slice(before.messages.length).map((m) => [m.role, m.content])).toEqual([
      ["user", "Is the ending earned?"],
      ["assistant", last?.data.reply],
    ]);
  });

  it("keeps the reply when the connection is cut after the first event", async () => {
    const h = harness();
    const id = poemId(h);
    h.service.control.fault({ path: "/api/chat/stream/", action: { kind: "cut" } });
    const res = await fetch(`${h.service.url}/api/chat/stream/`, {
      method: "POST",
      headers: { authorization: `Bearer ${h.token}`, "content-type": "application/json", "x-lumeno-client": "native" },
      body: JSON.stringify({ target: "workshop", draftId: id, message: "Cut me off" }),
    });
    await expect(res.text()).rejects.toThrow();
    const transcript = WorkshopTranscript.parse((await h.send("GET", `/api/v1/desk/drafts/${id}/workshop/`)).json);
    expect(transcript.messages.at(-1)?.role).toBe("assistant");
    expect(h.service.control.state.workshopBusy.size).toBe(0);
  });

  it("holds a reply after its first event until the reader goes, then takes the next question", async () => {
    const h = harness();
    const id = poemId(h);
    h.service.control.fault({ path: "/api/chat/stream/", action: { kind: "hold" } });
    const reader = new AbortController();
    const res = await fetch(`${h.service.url}/api/chat/stream/`, {
      method: "POST",
      headers: { authorization: `Bearer ${h.token}`, "content-type": "application/json", "x-lumeno-client": "native" },
      body: JSON.stringify({ target: "workshop", draftId: id, message: "Hold on" }),
      signal: reader.signal,
    });
    const body = res.body!.getReader();
    const first = new TextDecoder().decode((await body.read()).value);
    expect(parseBlock(blocks(first)[0]!)).toMatchObject({ event: "delta" });
    expect(h.service.control.log().at(-1)).toMatchObject({ fault: "hold", status: 200 });
    // Nothing more comes while it is held, and a second question is refused as in flight.
    expect((await ask(h, { target: "workshop", draftId: id, message: "Another" })).status).toBe(409);

    reader.abort();
    await expect(body.read()).rejects.toThrow();
    await vi.waitFor(() => expect(h.service.control.state.workshopBusy.size).toBe(0));
    expect((await ask(h, { target: "workshop", draftId: id, message: "Again" })).status).toBe(200);
  });

  it.each([
    ["no token", { target: "workshop", message: "hi" }, null, 401, "unauthorized"],
    ["unknown key", { target: "workshop", message: "hi", mood: "sunny" }, undefined, 400, "bad_request"],
    ["empty message", { target: "workshop", message: "" }, undefined, 400, "bad_request"],
    ["unknown draft", { target: "workshop", message: "hi", draftId: 99999 }, undefined, 404, "not_found"],
  ] as const)("refuses %s with %i %s", async (_name, body, token, status, word) => {
    const h = harness();
    const sent = await ask(h, { draftId: poemId(h), ...body }, token);
    expect(sent.status).toBe(status);
    expect(ChatStreamErrorBody.parse(sent.json).error).toBe(word);
  });

  it.each([
    [503, "server_error"],
    [409, "in_flight"],
    [429, "rate_limited"],
  ])("a scripted %i refuses the stream with its own body %s", async (status, word) => {
    const h = harness();
    h.service.control.fault({ path: "/api/chat/stream/", action: { kind: "status", status } });
    const sent = await ask(h, { target: "workshop", draftId: poemId(h), message: "hello" });
    expect(sent.status).toBe(status);
    expect(ChatStreamErrorBody.parse(sent.json).error).toBe(word);
  });

  it("refuses a second reply while one is being written", async () => {
    const h = harness();
    const id = poemId(h);
    h.service.control.state.workshopBusy.add(id);
    const sent = await ask(h, { target: "workshop", draftId: id, message: "again" });
    expect(sent.status).toBe(409);
    expect(ChatStreamErrorBody.parse(sent.json).error).toBe("in_flight");
    expect((await h.send("DELETE", `/api/v1/desk/drafts/${id}/workshop/`)).status).toBe(409);
  });
});
