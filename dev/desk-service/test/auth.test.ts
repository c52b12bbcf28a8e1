/// Password sign-in and sign-out, and the browser hand-over with its PKCE S256 check.

import { createHash, randomBytes } from "node:crypto";
import { beforeEach, describe, expect, it } from "vitest";
import { ErrorEnvelope, NativeExchangeReply, NativeStartReply } from "../src/contract";
import { DEMO_ACCOUNT } from "../src/settings";
import { type Harness, useHarness } from "./harness";

function pkcePair(): { verifier: string; challenge: string } {
  const verifier = randomBytes(32).toString("base64url");
  return { verifier, challenge: createHash("sha256").update(verifier).digest("base64url") };
}

const CALLBACK = "lumeno://auth/callback";

describe("password sign-in", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const signIn = (h: Harness, body: unknown) => h.send("POST", "/api/auth/sign-in/email/", { body, token: null });

  it("answers the demo account with a token in set-auth-token that opens the desk, until sign-out", async () => {
    const h = harness();
    const sent = await signIn(h, { email: DEMO_ACCOUNT.email, password: DEMO_ACCOUNT.password });
    expect(sent.status).toBe(200);
    expect(sent.json).toMatchObject({ user: { id: DEMO_ACCOUNT.userId } });
    const token = sent.headers.get("set-auth-token");
    expect(token).toMatch(/^[A-Za-z0-9_-]{40,}$/);
    expect((await h.send("GET", "/api/v1/desk/account/", { token })).status).toBe(200);

    expect((await h.send("POST", "/api/auth/sign-out/", { body: {}, token })).status).toBe(200);
    expect((await h.send("GET", "/api/v1/desk/account/", { token })).status).toBe(401);
  });

  it.each([
    [{ email: DEMO_ACCOUNT.email, password: "wrong" }, 401, "unauthorized"],
    [{ email: "nobody@lumeno.test", password: DEMO_ACCOUNT.password }, 401, "unauthorized"],
    [{ email: DEMO_ACCOUNT.email, password: DEMO_ACCOUNT.password, remember: true }, 400, "invalid_request"],
    [{ email: DEMO_ACCOUNT.email }, 400, "invalid_request"],
  ])("refuses %j with %i %s and no token", async (body, status, code) => {
    const sent = await signIn(harness(), body);
    expect(sent.status).toBe(status);
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe(code);
    expect(sent.headers.get("set-auth-token")).toBeNull();
  });
});

describe("browser hand-over", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  async function startGoogle(h: Harness, challenge: string): Promise<string> {
    const sent = await h.send("POST", "/api/v1/auth/native/start/", {
      body: { method: "google", callback: CALLBACK, challenge, challengeMethod: "S256" },
      token: null,
    });
    expect(sent.status).toBe(200);
    const reply = NativeStartReply.parse(sent.json);
    if (reply.method !== "google") throw new Error("expected a browser address");
    return reply.browserUrl;
  }

  /// The browser's part: follow the service's page to the application's callback.
  async function browse(browserUrl: string): Promise<string> {
    const res = await fetch(browserUrl, { redirect: "manual" });
    expect(res.status).toBe(302);
    const callback = new URL(res.headers.get("location") ?? "");
    expect(`${callback.protocol}//${callback.host}${callback.pathname}`).toBe(CALLBACK);
    return callback.searchParams.get("code") ?? "";
  }

  const exchange = (h: Harness, code: string, verifier: string) =>
    h.send("POST", "/api/v1/auth/native/exchange/", { body: { code, verifier }, token: null });

  it("signs in through the browser with the matching verifier, once", async () => {
    const h = harness();
    const { verifier, challenge } = pkcePair();
    const browserUrl = await startGoogle(h, challenge);
    expect(new URL(browserUrl).origin).toBe(h.service.url);
    expect(new URL(browserUrl).pathname).toBe("/api/v1/auth/native/google/");
    const code = await browse(browserUrl);

    const sent = await exchange(h, code, verifier);
    expect(sent.status).toBe(200);
    expect(NativeExchangeReply.parse(sent.json).user.id).toBe(DEMO_ACCOUNT.userId);
    const token = sent.headers.get("set-auth-token");
    expect((await h.send("GET", "/api/v1/desk/account/", { token })).status).toBe(200);

    const again = await exchange(h, code, verifier);
    expect(ErrorEnvelope.parse(again.json).error.code).toBe("handoff_expired");
  });

  it("refuses a verifier that does not match the challenge, and the code stays usable", async () => {
    const h = harness();
    const { verifier, challenge } = pkcePair();
    const code = await browse(await startGoogle(h, challenge));
    const wrong = await exchange(h, code, pkcePair().verifier);
    expect(wrong.status).toBe(400);
    expect(ErrorEnvelope.parse(wrong.json).error).toMatchObject({ code: "invalid_request", field: "verifier" });
    expect(wrong.headers.get("set-auth-token")).toBeNull();
    expect((await exchange(h, code, verifier)).status).toBe(200);
  });

  it("refuses an exchange body with an unknown key before looking at the code", async () => {
    const h = harness();
    const { verifier, challenge } = pkcePair();
    const code = await browse(await startGoogle(h, challenge));
    const sent = await h.send("POST", "/api/v1/auth/native/exchange/", { body: { code, verifier, extra: true }, token: null });
    expect(ErrorEnvelope.parse(sent.json).error).toMatchObject({ code: "invalid_request", field: "extra" });
    expect((await exchange(h, code, verifier)).status).toBe(200);
  });

  it("sends a magic link to a known address, the control surface reading it as the inbox", async () => {
    const h = harness();
    const { verifier, challenge } = pkcePair();
    const sent = await h.send("POST", "/api/v1/auth/native/start/", {
      body: { method: "magic_link", email: DEMO_ACCOUNT.email, callback: CALLBACK, challenge, challengeMethod: "S256" },
      token: null,
    });
    expect(NativeStartReply.parse(sent.json)).toEqual({ method: "magic_link", sent: true });
    const handoff = h.service.control.latestHandoff();
    expect(handoff?.browserPath).toMatch(/^\/api\/v1\/auth\/native\/landing\/\?ticket=/);
    const code = await browse(`${h.service.url}${handoff?.browserPath}`);
    expect(code).toBe(handoff?.code);
    expect((await exchange(h, code, verifier)).status).toBe(200);
  });

  it.each([
    [{ method: "google", callback: "https://evil.example/callback", challenge: "a".repeat(43), challengeMethod: "S256" }],
    [{ method: "google", callback: CALLBACK, challenge: "a".repeat(43), challengeMethod: "plain" }],
    [{ method: "google", callback: CALLBACK, challenge: "short", challengeMethod: "S256" }],
    [{ method: "google", callback: CALLBACK, challenge: "a".repeat(43), challengeMethod: "S256", state: "x" }],
    [{ method: "magic_link", email: "not an address", callback: CALLBACK, challenge: "a".repeat(43), challengeMethod: "S256" }],
  ])("refuses the start %j", async (body) => {
    const sent = await harness().send("POST", "/api/v1/auth/native/start/", { body, token: null });
    expect(sent.status).toBe(400);
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe("invalid_request");
  });
});
