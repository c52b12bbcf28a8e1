import { afterEach, describe, expect, it } from "vitest";

import { setHostIpcForTests } from "./bridge";
import { hostFetch } from "./fetch";
import { base64ToBytes, bytesToBase64 } from "./http";
import { deferred, type Deferred } from "../testing/deferred";

/// A scriptable host: records every call and answers the HTTP facility from a script, with
/// body pieces handed out one per read.
function fakeHost(script: {
  status?: number;
  headers?: Array<[string, string]>;
  chunks?: Uint8Array[];
  /// The last piece comes with the end of the body, as the host hands a reply that has ended.
  lastWithEnd?: boolean;
  send?: Deferred<unknown>;
  failStart?: string;
}) {
  const trace: string[] = [];
  const started: Record<string, unknown>[] = [];
  const chunks = [...(script.chunks ?? [])];
  setHostIpcForTests({
    async invoke(name, args) {
      trace.push(`${name}${"rid" in args ? `:${String(args.rid)}` : ""}`);
      switch (name) {
        case "http|fetch":
          if (script.failStart) throw script.failStart;
          started.push(args);
          return 7;
        case "http|fetch_send":
          if (script.send) return script.send.promise;
          return {
            status: script.status ?? 200,
            statusText: "OK",
            url: String(started[0]?.url),
            headers: script.headers ?? [],
            rid: 8,
          };
        case "http|fetch_read_body": {
          const next = chunks.shift();
          if (next && script.lastWithEnd && chunks.length === 0) return { done: true, data: bytesToBase64(next) };
          return next ? { done: false, data: bytesToBase64(next) } : { done: true };
        }
        case "http|fetch_cancel":
        case "http|fetch_cancel_body":
          return null;
        default:
          throw "not_found";
      }
    },
  });
  return { trace, started };
}

afterEach(() => setHostIpcForTests(null));

const enc = (text: string) => new TextEncoder().encode(text);

describe("hostFetch reply", () => {
  it("reads headers case-insensitively and status fields", async () => {
    fakeHost({ status: 201, headers: [["content-type", "application/json"], ["Retry-After", "3"]] });
    const response = await hostFetch("http://localhost:3022/api/v1/x/");
    expect(response.status).toBe(201);
    expect(response.ok).toBe(true);
    expect(response.url).toBe("http://localhost:3022/api/v1/x/");
    expect(response.headers.get("Content-Type")).toBe("application/json");
    expect(response.headers.get("retry-after")).toBe("3");
  });

  it("streams the body piece by piece, reading only as the reader asks", async () => {
    const { trace } = fakeHost({ chunks: [enc("data: 1\n\n"), enc("data: 2\n\n")] });
    const response = await hostFetch("http://localhost:3022/s/");
    const reader = response.body!.getReader();
    const first = await reader.read();
    expect(new TextDecoder().decode(first.value)).toBe("data: 1\n\n");
    expect(trace.filter((t) => t.startsWith("http|fetch_read_body"))).toEqual(["http|fetch_read_body:8"]);
    expect(new TextDecoder().decode((await reader.read()).value)).toBe("data: 2\n\n");
    expect((await reader.read()).done).toBe(true);
  });

  it("takes a last piece that comes with the end, and reads no further", async () => {
    const { trace } = fakeHost({ chunks: [enc('{"a":'), enc("1}")], lastWithEnd: true });
    const response = await hostFetch("http://localhost:3022/j/");
    expect(await response.json()).toEqual({ a: 1 });
    expect(trace.filter((t) => t.startsWith("http|fetch_read_body"))).toEqual(["http|fetch_read_body:8", "http|fetch_read_body:8"]);
  });

  it("keeps binary bytes intact across pieces", async () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    fakeHost({ chunks: [all.subarray(0, 100), new Uint8Array(0), all.subarray(100)] });
    const response = await hostFetch("http://localhost:3022/f/");
    expect(new Uint8Array(await response.arrayBuffer())).toEqual(all);
  });

  it("parses json and text bodies", async () => {
    fakeHost({ chunks: [enc('{"a":'), enc("1}")] });
    expect(await (await hostFetch("http://localhost:3022/j/")).json()).toEqual({ a: 1 });
    fakeHost({ chunks: [enc("héllo")] });
    expect(await (await hostFetch("http://localhost:3022/t/")).text()).toBe("héllo");
  });

  it.each([
    { status: 101, headers: [] as Array<[string, string]> },
    { status: 200, headers: [["x-bad", "a\u0000b"]] as Array<[string, string]> },
  ])("refuses an unusable head ($status) as a network failure and releases its body", async ({ status, headers }) => {
    const { trace } = fakeHost({ status, headers });
    await expect(hostFetch("http://localhost:3022/")).rejects.toBeInstanceOf(TypeError);
    expect(trace).toContain("http|fetch_cancel_body:8");
  });

  it.each([204, 304])("gives a null body for status %i and releases the host body", async (status) => {
    const { trace } = fakeHost({ status });
    const response = await hostFetch("http://localhost:3022/n/");
    expect(response.body).toBeNull();
    expect(trace).toContain("http|fetch_cancel_body:8");
  });
});

describe("hostFetch request", () => {
  const cases: Array<{ name: string; init: RequestInit; body: string | null; type: string | null }> = [
    { name: "json text keeps its own type", init: { method: "post", body: '{"x":1}', headers: { "Content-Type": "application/json" } }, body: '{"x":1}', type: "application/json" },
    { name: "plain text gets the default type", init: { method: "POST", body: "hi" }, body: "hi", type: "text/plain;charset=UTF-8" },
    { name: "bytes go as they are", init: { method: "PUT", body: new Uint8Array([0, 255, 10]) }, body: "\u0000\u00ff\n", type: null },
    { name: "no body", init: {}, body: null, type: null },
  ];
  it.each(cases)("$name", async ({ init, body, type }) => {
    const { started } = fakeHost({});
    await hostFetch("http://localhost:3022/p/", init);
    const args = started[0]!;
    const headers = new Map(args.headers as Array<[string, string]>);
    expect(headers.get("content-type") ?? null).toBe(type);
    expect(args.body === undefined ? null : String.fromCharCode(...base64ToBytes(args.body as string))).toBe(body);
    expect(args.method).toBe(init.method ? init.method.toUpperCase() : "GET");
  });

  it("refuses a body on GET", async () => {
    fakeHost({});
    await expect(hostFetch("http://localhost:3022/", { body: "x" })).rejects.toBeInstanceOf(TypeError);
  });

  it("reports a refused request as a network failure with the host code as cause", async () => {
    fakeHost({ failStart: "url_not_allowed" });
    const error = await hostFetch("https://elsewhere.example/").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TypeError);
    expect(((error as TypeError).cause as { code: string }).code).toBe("url_not_allowed");
  });
});

describe("hostFetch abort", () => {
  it("rejects at once when already aborted and sends nothing", async () => {
    const { trace } = fakeHost({});
    const controller = new AbortController();
    controller.abort();
    await expect(hostFetch("http://localhost:3022/", { signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
    });
    expect(trace).toEqual([]);
  });

  it("cancels the host request while waiting for headers", async () => {
    const send = deferred<unknown>();
    const { trace } = fakeHost({ send });
    const controller = new AbortController();
    const pending = hostFetch("http://localhost:3022/", { signal: controller.signal });
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    expect(trace).toEqual(["http|fetch", "http|fetch_send:7", "http|fetch_cancel:7"]);
  });

  it("releases the body of a head that lands after the abort", async () => {
    const send = deferred<unknown>();
    const { trace } = fakeHost({ send });
    const controller = new AbortController();
    const pending = hostFetch("http://localhost:3022/", { signal: controller.signal });
    await new Promise((r) => setTimeout(r, 0));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    send.resolve({ status: 200, statusText: "OK", url: "http://localhost:3022/", headers: [], rid: 9 });
    await new Promise((r) => setTimeout(r, 0));
    expect(trace.at(-1)).toBe("http|fetch_cancel_body:9");
  });

  it("cancels the body read mid-stream and errors the reader", async () => {
    const { trace } = fakeHost({ chunks: [enc("one"), enc("two")] });
    const controller = new AbortController();
    const response = await hostFetch("http://localhost:3022/", { signal: controller.signal });
    const reader = response.body!.getReader();
    await reader.read();
    controller.abort();
    await expect(reader.read()).rejects.toMatchObject({ name: "AbortError" });
    expect(trace.at(-1)).toBe("http|fetch_cancel_body:8");
  });

  it("cancelling the stream releases the host body", async () => {
    const { trace } = fakeHost({ chunks: [enc("one"), enc("two")] });
    const response = await hostFetch("http://localhost:3022/");
    const reader = response.body!.getReader();
    await reader.read();
    await reader.cancel();
    expect(trace.at(-1)).toBe("http|fetch_cancel_body:8");
  });
});
