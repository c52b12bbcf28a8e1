import { afterEach, describe, expect, it, vi } from "vitest";
import type { HttpRequestInit, HttpReply } from "./httpTypes";
import { AuthError, authMessage, signInWithPassword, signOutRemote } from "./passwordSignIn";
import { TokenStoreError } from "./tokenStore";

const BASE = "http://localhost:3022";

function fakeHttp(replies: Array<HttpReply | Error | "stall">) {
  const sent: Array<{ url: string; init: HttpRequestInit }> = [];
  return {
    sent,
    http: {
      baseUrl: BASE,
      fetchImpl: async (url: string, init: HttpRequestInit) => {
        sent.push({ url, init });
        const next = replies.shift();
        if (next === undefined) throw new Error("no reply scripted");
        if (next === "stall") {
          return new Promise<HttpReply>((_, reject) =>
            init.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError"))),
          );
        }
        if (next instanceof Error) throw next;
        return next;
      },
    },
  };
}

const ok = (body: unknown, token: string | null = "tok-1") =>
  new Response(JSON.stringify(body), { status: 200, headers: token ? { "set-auth-token": token } : {} });

describe("signInWithPassword", () => {
  afterEach(() => vi.useRealTimers());

  it("posts the e-mail and password and takes the token from the header", async () => {
    const { http, sent } = fakeHttp([ok({ user: { id: "u1" } })]);
    expect(await signInWithPassword(http, "a@b.co", "pw")).toEqual({ token: "tok-1", userId: "u1" });
    expect(sent[0]!.url).toBe(`${BASE}/api/auth/sign-in/email/`);
    expect(sent[0]!.init.method).toBe("POST");
    expect(sent[0]!.init.headers).toEqual({ "Content-Type": "application/json", Accept: "application/json", "x-lumeno-client": "native" });
    expect(JSON.parse(sent[0]!.init.body!)).toEqual({ email: "a@b.co", password: "pw" });
  });

  it.each<[string, HttpReply | Error, string]>([
    ["400", new Response("", { status: 400 }), "invalid_credentials"],
    ["401", new Response("", { status: 401 }), "invalid_credentials"],
    ["403", new Response("", { status: 403 }), "invalid_credentials"],
    ["429", new Response("", { status: 429 }), "rate_limited"],
    ["503", new Response("", { status: 503 }), "server"],
    ["302", new Response("", { status: 302 }), "unknown"],
    ["no token header", ok({ user: { id: "u1" } }, null), "no_token_header"],
    ["a send failure", new TypeError("Failed to fetch"), "network"],
  ])("%s fails with %s", async (_name, reply, code) => {
    const { http } = fakeHttp([reply]);
    await expect(signInWithPassword(http, "a@b.co", "pw")).rejects.toMatchObject({ name: "AuthError", code });
  });

  it("times out after 15 s", async () => {
    vi.useFakeTimers();
    const { http } = fakeHttp(["stall"]);
    const outcome = signInWithPassword(http, "a@b.co", "pw").catch((e: AuthError) => e.code);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await outcome).toBe("timeout");
  });

  it("a body that stalls after its headers times out 15 s later and signs the new token out", async () => {
    vi.useFakeTimers();
    const stalledBody = { status: 200, headers: new Headers({ "set-auth-token": "tok-1" }), text: () => new Promise<string>(() => undefined), arrayBuffer: () => new Promise<ArrayBuffer>(() => undefined) };
    const { http, sent } = fakeHttp([stalledBody, new Response("", { status: 200 })]);
    const outcome = signInWithPassword(http, "a@b.co", "pw").catch((e: AuthError) => e.code);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe("timeout");
    expect(sent[1]!.url).toBe(`${BASE}/api/auth/sign-out/`);
  });

  it("a reply without a user id signs the new token out at the service", async () => {
    const { http, sent } = fakeHttp([ok({ user: { id: " " } }), new Response("", { status: 200 })]);
    await expect(signInWithPassword(http, "a@b.co", "pw")).rejects.toMatchObject({ code: "no_account_id" });
    expect(sent[1]!.url).toBe(`${BASE}/api/auth/sign-out/`);
    expect(sent[1]!.init.headers.Authorization).toBe("Bearer tok-1");
    expect(sent[1]!.init.body).toBe("{}");
    expect(authMessage(new AuthError("no_account_id"))).toBe("Lumeno signed you in but did not say which account it was. Try again.");
  });
});

describe("signOutRemote and authMessage", () => {
  it("never fails", async () => {
    const { http } = fakeHttp([new TypeError("offline")]);
    await expect(signOutRemote(http, "tok")).resolves.toBeUndefined();
  });

  it.each<[unknown, string]>([
    [new AuthError("invalid_credentials"), "That email and password did not match an account."],
    [new AuthError("timeout"), "Lumeno took too long to answer. Try again."],
    [new TokenStoreError("keychain_denied"), "Lumeno could not use the system keychain — access was refused."],
    [new Error("?"), "Something went wrong."],
  ])("%s reads %s", (error, sentence) => {
    expect(authMessage(error)).toBe(sentence);
  });
});
