import { webcrypto } from "node:crypto";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HttpRequestInit, HttpReply } from "./httpTypes";
import { exchangeNativeCode, isServiceBrowserUrl, nativeAuthErrorCode, startNativeSignIn, type NativeAuthOptions } from "./nativeAuthHttp";

const BASE = "https://desk.example";
const VERIFIER = "v".repeat(43);

function options(reply: () => HttpReply) {
  const sent: Array<{ url: string; init: HttpRequestInit }> = [];
  const http: NativeAuthOptions = {
    baseUrl: BASE,
    fetchImpl: async (url, init) => {
      sent.push({ url, init });
      return reply();
    },
    randomBytes: (n) => new Uint8Array(n).fill(7),
    sha256: (data) => webcrypto.subtle.digest("SHA-256", data),
  };
  return { http, sent };
}

const json = (status: number, body: unknown, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers });

describe("startNativeSignIn", () => {
  afterEach(() => vi.useRealTimers());

  it("sends a sign-in link request with the S256 challenge and no bearer", async () => {
    const { http, sent } = options(() => json(200, { method: "magic_link", sent: true }));
    const { reply, verifier } = await startNativeSignIn(http, { method: "magic_link", email: "poet@example.com" });
    expect(reply).toEqual({ method: "magic_link", sent: true });
    expect(verifier).toHaveLength(43);
    expect(sent[0]!.url).toBe(`${BASE}/api/v1/auth/native/start/`);
    expect(sent[0]!.init.headers).toEqual({ Accept: "application/json", "Content-Type": "application/json", "x-lumeno-client": "native" });
    const body = JSON.parse(sent[0]!.init.body!);
    expect(body).toMatchObject({ method: "magic_link", email: "poet@example.com", callback: "lumeno://auth/callback", challengeMethod: "S256" });
    expect(body.challenge).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });

  it.each([
    ["a bad e-mail", { method: "magic_link" as const, email: "poet@" }],
    ["no e-mail", { method: "magic_link" as const }],
  ])("refuses %s before sending", async (_name, request) => {
    const { http, sent } = options(() => json(200, {}));
    await expect(startNativeSignIn(http, request)).rejects.toMatchObject({ code: "invalid_request", status: null });
    expect(sent).toHaveLength(0);
  });

  it("refuses an unusable base URL before sending", async () => {
    const { http, sent } = options(() => json(200, {}));
    await expect(startNativeSignIn({ ...http, baseUrl: "http://desk.example" }, { method: "google" })).rejects.toThrow(
      "createHttpTransport: baseUrl must be https (http only for loopback hosts)",
    );
    expect(sent).toHaveLength(0);
  });

  it("carries the code, status and service message of a refusal", async () => {
    const { http } = options(() => json(429, { error: { code: "rate_limited", message: "Wait 60 s." } }));
    await expect(startNativeSignIn(http, { method: "google" })).rejects.toMatchObject({
      message: "native auth: rate_limited",
      code: "rate_limited",
      status: 429,
      serverMessage: "Wait 60 s.",
    });
  });

  it("a reply whose body stalls after its headers times out 15 s later", async () => {
    vi.useFakeTimers();
    const { http, sent } = options(() => ({
      status: 200,
      headers: new Headers(),
      text: () => new Promise<string>(() => undefined),
      arrayBuffer: () => new Promise<ArrayBuffer>(() => undefined),
    }));
    const outcome = startNativeSignIn(http, { method: "google" }).catch((e: { code: string; status: number | null }) => [e.code, e.status]);
    // The challenge's digest comes first, outside the fake clock.
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await outcome).toEqual(["timeout", 200]);
  });

  it("a reply that breaks its record is unknown", async () => {
    const { http } = options(() => json(200, { method: "google", browserUrl: "not a url" }));
    await expect(startNativeSignIn(http, { method: "google" })).rejects.toMatchObject({ code: "unknown", status: 200 });
  });
});

describe("nativeAuthErrorCode", () => {
  const env = (code: string) => ({ error: { code, message: "m" } });
  it.each<[number, unknown, string]>([
    [400, env("handoff_expired"), "handoff_expired"],
    [503, env("not_available"), "not_available"],
    [400, env("unauthorized"), "unauthorized"],
    [401, undefined, "unauthorized"],
    [422, env("invalid_request"), "invalid_request"],
    [400, undefined, "invalid_request"],
    [429, undefined, "rate_limited"],
    [503, env("rate_limited"), "rate_limited"],
    [502, undefined, "server_error"],
    [418, undefined, "unknown"],
  ])("%s %j gives %s", (status, body, code) => {
    expect(nativeAuthErrorCode(status, body)).toBe(code);
  });
});

describe("exchangeNativeCode", () => {
  it("gives the token from the header and the user", async () => {
    const { http, sent } = options(() => json(200, { user: { id: "u9" } }, { "set-auth-token": "tok-9" }));
    expect(await exchangeNativeCode(http, "code-1234567890abcdef", VERIFIER)).toEqual({ token: "tok-9", user: { id: "u9" } });
    expect(sent[0]!.url).toBe(`${BASE}/api/v1/auth/native/exchange/`);
    expect(JSON.parse(sent[0]!.init.body!)).toEqual({ code: "code-1234567890abcdef", verifier: VERIFIER });
  });

  it("a reply without the token header is unknown", async () => {
    const { http } = options(() => json(200, { user: { id: "u9" } }));
    await expect(exchangeNativeCode(http, "code-1234567890abcdef", VERIFIER)).rejects.toMatchObject({ code: "unknown", status: 200 });
  });

  it("refuses a malformed verifier before sending", async () => {
    const { http, sent } = options(() => json(200, {}));
    await expect(exchangeNativeCode(http, "code-1234567890abcdef", "short")).rejects.toMatchObject({ code: "invalid_request" });
    expect(sent).toHaveLength(0);
  });
});

describe("isServiceBrowserUrl", () => {
  it.each<[string, boolean]>([
    [`${BASE}/api/v1/auth/native/google/?state=1`, true],
    [`${BASE}/api/v1/auth/native/landing/`, true],
    [`${BASE}/api/v1/auth/native/other/`, false],
    ["https://evil.example/api/v1/auth/native/google/", false],
    ["http://desk.example/api/v1/auth/native/google/", false],
    ["https://desk.example:444/api/v1/auth/native/google/", false],
  ])("%s: %s", (url, ok) => {
    expect(isServiceBrowserUrl(url, BASE)).toBe(ok);
  });
});
