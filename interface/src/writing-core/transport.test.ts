import { describe, expect, it, vi } from "vitest";
import { freezeJson } from "../contract";
import { entryPieces } from "./entryText";
import { createHttpTransport, TransportError, type SyncFetch, type SyncFetchInit } from "./transport";
import { createManualScheduler } from "./testing/manualScheduler";
import { words } from "./testing/harness";

const BASE = "http://localhost:3022";
const SERVER_DOC = {
  id: 7,
  ownerId: "writer-1",
  kind: "poem",
  title: "T",
  rev: 3,
  contentJson: words("x"),
  body: "x",
  projectId: null,
  formSlug: null,
  archivedAt: null,
  createdAt: "2026-01-05T09:00:00Z",
  updatedAt: "2026-01-05T09:00:00Z",
};

function replying(status: number, body: unknown) {
  const calls: { url: string; init: SyncFetchInit }[] = [];
  const fetchImpl: SyncFetch = async (url, init) => {
    calls.push({ url, init });
    return { status, text: async () => (typeof body === "string" ? body : JSON.stringify(body)) };
  };
  return { calls, fetchImpl };
}

async function failureOf(promise: Promise<unknown>): Promise<TransportError> {
  const failure = await promise.then(
    () => null,
    (e: unknown) => e,
  );
  if (!(failure instanceof TransportError)) throw new Error(`expected a TransportError, got ${String(failure)}`);
  return failure;
}

describe("failure classification", () => {
  it.each([
    { status: 401, body: "", kind: "unauthorized", message: "HTTP 401", code: null, retryable: false },
    { status: 503, body: "<html>", kind: "http_5xx", message: "HTTP 503", code: null, retryable: true },
    { status: 404, body: { error: { code: "not_found", message: "gone" } }, kind: "http_4xx", message: "not_found", code: "not_found", retryable: false },
    { status: 429, body: { error: { code: "rate_limited", message: "slow" } }, kind: "http_4xx", message: "rate_limited", code: "rate_limited", retryable: false },
    { status: 400, body: { error: { code: "made_up", message: "?" } }, kind: "http_4xx", message: "HTTP 400", code: null, retryable: false },
    { status: 204, body: "", kind: "unknown", message: "HTTP 204", code: null, retryable: false },
    { status: 200, body: "not json", kind: "unknown", message: "malformed response", code: null, retryable: false },
    { status: 200, body: { document: { id: 0 } }, kind: "unknown", message: "contract violation", code: null, retryable: false },
  ])("$status with $body → $kind / $message", async ({ status, body, ...expected }) => {
    const { fetchImpl } = replying(status, body);
    const transport = createHttpTransport({ baseUrl: BASE, getToken: () => "t", fetchImpl });
    const failure = await failureOf(transport.load(7));
    expect({ kind: failure.kind, message: failure.message, code: failure.code, retryable: failure.retryable }).toEqual(expected);
    expect(failure.status).toBe(status);
  });

  it("classifies a refusal by its status even when its body breaks off", async () => {
    const transport = createHttpTransport({
      baseUrl: BASE,
      getToken: () => null,
      fetchImpl: async () => ({
        status: 502,
        text: async () => {
          throw new TypeError("connection reset");
        },
      }),
    });
    const failure = await failureOf(transport.list());
    expect([failure.kind, failure.status, failure.message]).toEqual(["http_5xx", 502, "HTTP 502"]);
  });

  it("tells the session about a 401 once, before failing", async () => {
    const onUnauthorized = vi.fn();
    const { fetchImpl } = replying(401, "");
    const transport = createHttpTransport({ baseUrl: BASE, getToken: () => "t", fetchImpl, onUnauthorized });
    await failureOf(transport.list());
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });

  it("fails a fetch that throws as network, and one abandoned by the time-out as timeout", async () => {
    const network = createHttpTransport({
      baseUrl: BASE,
      getToken: () => null,
      fetchImpl: async () => {
        throw new TypeError("Failed to fetch");
      },
    });
    expect((await failureOf(network.list())).kind).toBe("network");

    const scheduler = createManualScheduler();
    const stalled = createHttpTransport({
      baseUrl: BASE,
      getToken: () => null,
      scheduler,
      fetchImpl: (_url, init) =>
        new Promise((_resolve, reject) => init.signal.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")))),
    });
    const pending = failureOf(stalled.list());
    await Promise.resolve();
    await Promise.resolve();
    scheduler.advance(14_999);
    scheduler.advance(1);
    const failure = await pending;
    expect([failure.kind, failure.message, failure.retryable]).toEqual(["timeout", "timeout", true]);
  });
});

describe("reply bodies", () => {
  it.each<[number, string, string, boolean]>([
    [200, "timeout", "timeout", true],
    [503, "http_5xx", "HTTP 503", true],
    [409, "http_4xx", "HTTP 409", false],
  ])("a body that stalls after a %s ends the request at the time-out as %s, and aborts the read", async (status, kind, message, retryable) => {
    const scheduler = createManualScheduler();
    let aborted = false;
    const transport = createHttpTransport({
      baseUrl: BASE,
      getToken: () => null,
      scheduler,
      fetchImpl: async (_url, init) => {
        init.signal.addEventListener("abort", () => (aborted = true));
        return { status, text: () => new Promise<string>(() => undefined) };
      },
    });
    const pending = failureOf(transport.list());
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
    scheduler.advance(14_999);
    expect(aborted).toBe(false);
    scheduler.advance(1);
    const failure = await pending;
    expect([failure.kind, failure.status, failure.message, failure.retryable]).toEqual([kind, status, message, retryable]);
    expect(aborted).toBe(true);
  });
});

describe("requests", () => {
  it("sends the engine's body as built, with the client and bearer headers", async () => {
    const { calls, fetchImpl } = replying(200, { outcome: "saved", rev: 4 });
    const transport = createHttpTransport({ baseUrl: BASE, getToken: async () => "tok", fetchImpl });
    const body = { opId: "op-00000001", baseRev: 3, contentJson: words("y"), title: "T" };
    expect(await transport.save(7, body)).toEqual({ outcome: "saved", rev: 4 });
    const [call] = calls;
    expect(call?.url).toBe(`${BASE}/api/v1/desk/drafts/7/`);
    expect(call?.init.method).toBe("PUT");
    expect(call?.init.body).toBe(JSON.stringify(body));
    expect(call?.init.headers).toEqual({
      Accept: "application/json",
      "x-lumeno-client": "native",
      "Content-Type": "application/json",
      Authorization: "Bearer tok",
    });
  });

  it("sends a draft's frozen words with the text the library already made of them", async () => {
    const { calls, fetchImpl } = replying(200, { outcome: "saved", rev: 4 });
    const transport = createHttpTransport({ baseUrl: BASE, getToken: () => "tok", fetchImpl });
    const lines = Array.from({ length: 100 }, (_, i) => ({ type: "paragraph", content: [{ type: "text", text: `line ${i} of a long draft` }] }));
    const body = { opId: "op-00000001", baseRev: 3, contentJson: freezeJson({ type: "doc" as const, content: lines }), title: "T" };
    const expected = JSON.stringify(body);
    entryPieces("local-0001", { contentJson: body.contentJson });
    const written = vi.spyOn(JSON, "stringify");
    try {
      await transport.save(7, body);
      const made = written.mock.results.reduce((sum, result) => sum + String(result.value).length, 0);
      expect(made).toBeLessThan(expected.length / 4);
    } finally {
      written.mockRestore();
    }
    expect(calls[0]?.init.body).toBe(expected);
  });

  it.each([null, ""])("sends no Authorization header for the token %j", async (token) => {
    const { calls, fetchImpl } = replying(200, { documents: [], serverTime: "2026-01-05T09:00:00Z" });
    await createHttpTransport({ baseUrl: BASE, getToken: () => token, fetchImpl }).list();
    expect(calls[0]?.url).toBe(`${BASE}/api/v1/desk/drafts/?include=trashed`);
    expect(calls[0]?.init.headers).not.toHaveProperty("Authorization");
  });

  it("takes a save's outcome from its body, whichever of 200 and 409 carried it", async () => {
    const conflict = { outcome: "conflict", server: SERVER_DOC, conflictVersionId: null, preserved: false };
    const from409 = createHttpTransport({ baseUrl: BASE, getToken: () => null, fetchImpl: replying(409, conflict).fetchImpl });
    expect((await from409.save(7, { opId: "op-00000001", baseRev: 1, contentJson: words("") })).outcome).toBe("conflict");
    const neither = createHttpTransport({ baseUrl: BASE, getToken: () => null, fetchImpl: replying(409, { outcome: "maybe" }).fetchImpl });
    expect((await failureOf(neither.save(7, { opId: "op-00000001", baseRev: 1, contentJson: words("") }))).message).toBe(
      "contract violation",
    );
  });

  it("treats a 409 on any call but save as a 4xx", async () => {
    const transport = createHttpTransport({ baseUrl: BASE, getToken: () => null, fetchImpl: replying(409, "").fetchImpl });
    expect((await failureOf(transport.archive(7, { archived: true }))).kind).toBe("http_4xx");
  });

  it("refuses a base URL that breaks the rule when built", () => {
    expect(() => createHttpTransport({ baseUrl: `${BASE}/`, getToken: () => null })).toThrow(/^createHttpTransport: /);
  });
});

describe("fetch functions", () => {
  it("accepts the platform's fetch shape", () => {
    const platform: SyncFetch = fetch;
    expect(typeof platform).toBe("function");
  });
});
