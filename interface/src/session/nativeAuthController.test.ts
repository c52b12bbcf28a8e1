import { webcrypto } from "node:crypto";
import { describe, expect, it, vi } from "vitest";
import type { HttpRequestInit, HttpReply } from "./httpTypes";
import { createNativeAuthController, UNWIRED_NATIVE_AUTH, type SettleEvent } from "./nativeAuthController";
import { TokenStoreError } from "./tokenStore";

const BASE = "https://desk.example";
const CODE_A = "code-aaaaaaaaaaaaaaaa";
const CODE_B = "code-bbbbbbbbbbbbbbbb";
const link = (code: string) => `lumeno://auth/callback?code=${code}`;

interface Options {
  startReply?: unknown;
  exchange?: Array<"ok" | "expired">;
  adoptFails?: boolean;
  openFails?: boolean;
  signedIn?: boolean;
  holdStarts?: boolean;
}

function setup(options: Options = {}) {
  const trace: string[] = [];
  const settled: SettleEvent[] = [];
  const exchanges = [...(options.exchange ?? [])];
  let session = options.signedIn ?? false;
  let byteSeed = 0;
  const heldStarts: Array<() => void> = [];
  const fetchImpl = async (url: string, init: HttpRequestInit): Promise<HttpReply> => {
    const body = JSON.parse(init.body ?? "{}");
    if (url.endsWith("/start/")) {
      trace.push(`start:${body.method}`);
      if (options.holdStarts) await new Promise<void>((release) => heldStarts.push(release));
      return new Response(JSON.stringify(options.startReply ?? { method: "magic_link", sent: true }), { status: 200 });
    }
    trace.push(`exchange:${body.code}:${body.verifier.slice(0, 4)}`);
    const next = exchanges.shift() ?? "ok";
    if (next === "expired") {
      return new Response(JSON.stringify({ error: { code: "handoff_expired", message: "m" } }), { status: 400 });
    }
    return new Response(JSON.stringify({ user: { id: "u1" } }), { status: 200, headers: { "set-auth-token": "tok-h" } });
  };
  const controller = createNativeAuthController(
    {
      http: {
        baseUrl: BASE,
        fetchImpl,
        // Each start gets different bytes, so verifiers can be told apart in the trace.
        randomBytes: (n) => new Uint8Array(n).fill(++byteSeed * 40),
        sha256: (data) => webcrypto.subtle.digest("SHA-256", data),
      },
      hasSession: () => session,
      adoptToken: async (token, userId) => {
        trace.push(`adopt:${token}:${userId}`);
        if (options.adoptFails) throw new TokenStoreError("keychain_denied");
        session = true;
      },
      tokenErrorFor: (error) => (error instanceof TokenStoreError ? `sentence:${error.code}` : null),
      openUrl: async (url) => {
        trace.push(`open:${url}`);
        if (options.openFails) throw new Error("opener refused");
      },
    },
    () => true,
  );
  controller.onSettled((event) => settled.push(event));
  const signOut = () => {
    session = false;
  };
  const releaseStart = async (index: number) => {
    await vi.waitFor(() => expect(heldStarts[index]).toBeDefined());
    heldStarts[index]!();
  };
  return { controller, trace, settled, signOut, releaseStart };
}

describe("handleCallbackUrl", () => {
  it("ignores a link that is not a callback, without a settle event", async () => {
    const { controller, settled } = setup();
    expect(await controller.handleCallbackUrl("lumeno://auth/callback")).toEqual({ kind: "ignored", reason: "not_callback" });
    expect(settled).toEqual([]);
  });

  it("ignores a callback while a session is live and makes no exchange", async () => {
    const { controller, trace, settled } = setup({ signedIn: true });
    await controller.start("magic_link", "poet@example.com");
    expect(await controller.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "ignored", reason: "live_session" });
    expect(trace).toEqual(["start:magic_link"]);
    expect(settled).toEqual([]);
  });

  it("a callback with nothing pending settles no_pending", async () => {
    const { controller, settled, trace } = setup();
    expect(await controller.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "ignored", reason: "no_pending" });
    expect(settled).toEqual([{ ok: false, code: "no_pending", message: null }]);
    expect(trace).toEqual([]);
  });

  it("signs in once, and the same link delivered again is already handled", async () => {
    const { controller, trace, settled } = setup();
    await controller.start("magic_link", "poet@example.com");
    const [first, second] = await Promise.all([controller.handleCallbackUrl(link(CODE_A)), controller.handleCallbackUrl(link(CODE_A))]);
    expect(first).toEqual({ kind: "signed_in" });
    expect(second).toEqual({ kind: "ignored", reason: "already_handled" });
    expect(trace.filter((step) => step.startsWith("exchange"))).toHaveLength(1);
    expect(trace.at(-1)).toBe("adopt:tok-h:u1");
    expect(settled).toEqual([{ ok: true }]);
  });

  it("an expired code fails, keeps the verifier, and a fresh link then succeeds", async () => {
    const { controller, trace, settled } = setup({ exchange: ["expired", "ok"] });
    await controller.start("magic_link", "poet@example.com");
    expect(await controller.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "failed", code: "handoff_expired", message: null });
    expect(await controller.handleCallbackUrl(link(CODE_B))).toEqual({ kind: "signed_in" });
    const exchanges = trace.filter((step) => step.startsWith("exchange"));
    expect(exchanges[0]!.split(":")[2]).toBe(exchanges[1]!.split(":")[2]);
    expect(settled).toEqual([{ ok: false, code: "handoff_expired", message: null }, { ok: true }]);
  });

  it("a session the keychain refuses settles keychain with the store's sentence", async () => {
    const { controller, settled } = setup({ adoptFails: true });
    await controller.start("magic_link", "poet@example.com");
    expect(await controller.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "failed", code: "keychain", message: "sentence:keychain_denied" });
    expect(settled).toEqual([{ ok: false, code: "keychain", message: "sentence:keychain_denied" }]);
  });

  it("after a completed sign-in nothing is pending", async () => {
    const { controller, signOut } = setup();
    await controller.start("magic_link", "poet@example.com");
    await controller.handleCallbackUrl(link(CODE_A));
    signOut();
    expect(await controller.handleCallbackUrl(link(CODE_B))).toMatchObject({ reason: "no_pending" });
  });

  it("cancel leaves nothing pending", async () => {
    const { controller } = setup();
    await controller.start("magic_link", "poet@example.com");
    controller.cancel();
    expect(await controller.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "ignored", reason: "no_pending" });
  });

  it("a cancel while the start is in flight leaves nothing pending", async () => {
    const { controller } = setup();
    const started = controller.start("magic_link", "poet@example.com");
    controller.cancel();
    await started;
    expect(await controller.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "ignored", reason: "no_pending" });
  });

  it("of two starts in flight, the later one's verifier is kept whichever answers last", async () => {
    const { controller, trace, releaseStart } = setup({ holdStarts: true });
    const first = controller.start("magic_link", "poet@example.com");
    const second = controller.start("magic_link", "poet@example.com");
    await releaseStart(1);
    await second;
    await releaseStart(0);
    await first;
    await controller.handleCallbackUrl(link(CODE_A));
    const exchange = trace.find((step) => step.startsWith("exchange"))!;
    expect(exchange.split(":")[2]).toBe("UFBQ");
  });

  it("a second start replaces the first verifier", async () => {
    const { controller, trace } = setup();
    await controller.start("magic_link", "poet@example.com");
    await controller.start("magic_link", "poet@example.com");
    await controller.handleCallbackUrl(link(CODE_A));
    const exchange = trace.find((step) => step.startsWith("exchange"))!;
    // Seed 2 filled the second start's bytes with 80 (0x50): base64url "UFBQ".
    expect(exchange.split(":")[2]).toBe("UFBQ");
  });
});

describe("start", () => {
  it("opens the service's Google page in the browser, then waits", async () => {
    const browserUrl = `${BASE}/api/v1/auth/native/google/?s=1`;
    const { controller, trace } = setup({ startReply: { method: "google", browserUrl } });
    await controller.start("google");
    expect(trace).toEqual(["start:google", `open:${browserUrl}`]);
    expect(await controller.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "signed_in" });
  });

  it.each([
    ["another origin", "https://evil.example/api/v1/auth/native/google/"],
    ["another path", `${BASE}/api/v1/auth/native/elsewhere/`],
  ])("refuses a browser address on %s, opens nothing and leaves nothing pending", async (_name, browserUrl) => {
    const { controller, trace } = setup({ startReply: { method: "google", browserUrl } });
    await expect(controller.start("google")).rejects.toMatchObject({ code: "invalid_request" });
    expect(trace).toEqual(["start:google"]);
    expect(await controller.handleCallbackUrl(link(CODE_A))).toMatchObject({ reason: "no_pending" });
  });

  it.each<[string, "google" | "magic_link", unknown]>([
    ["a Google start answered for a sign-in link", "google", { method: "magic_link", sent: true }],
    ["a sign-in link start answered for Google", "magic_link", { method: "google", browserUrl: `${BASE}/api/v1/auth/native/google/` }],
  ])("%s is unknown: nothing opens and nothing is pending", async (_name, method, startReply) => {
    const { controller, trace } = setup({ startReply });
    await expect(controller.start(method, "ada@mail.example.org")).rejects.toMatchObject({ code: "unknown", status: 200 });
    expect(trace).toEqual([`start:${method}`]);
    expect(await controller.handleCallbackUrl(link(CODE_A))).toMatchObject({ reason: "no_pending" });
  });

  it("a browser that cannot be opened leaves nothing pending", async () => {
    const { controller } = setup({ startReply: { method: "google", browserUrl: `${BASE}/api/v1/auth/native/landing/` }, openFails: true });
    await expect(controller.start("google")).rejects.toThrow("opener refused");
    expect(await controller.handleCallbackUrl(link(CODE_A))).toMatchObject({ reason: "no_pending" });
  });
});

describe("without a provider", () => {
  it("is not wired, cannot start and ignores every link", async () => {
    expect(UNWIRED_NATIVE_AUTH.wired).toBe(false);
    await expect(UNWIRED_NATIVE_AUTH.start("google")).rejects.toThrow("native_auth_unavailable");
    expect(await UNWIRED_NATIVE_AUTH.handleCallbackUrl(link(CODE_A))).toEqual({ kind: "ignored", reason: "not_callback" });
  });
});
