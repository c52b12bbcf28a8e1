import { describe, expect, it, vi } from "vitest";
import type { HttpRequestInit, HttpReply } from "./httpTypes";
import { SESSION_EXPIRED, SessionController } from "./sessionController";
import { TokenStoreError, type TokenStore } from "./tokenStore";

const BASE = "https://desk.example";

function setup(options: { stored?: { token: string; userId: string } | null; writeFails?: boolean; clearFails?: boolean } = {}) {
  const trace: string[] = [];
  const tokenStore: TokenStore = {
    readSessionToken: async () => {
      trace.push("keychain:read");
      return options.stored ?? null;
    },
    writeSessionToken: async ({ token, userId }) => {
      trace.push(`keychain:write:${token}:${userId}`);
      if (options.writeFails) throw new TokenStoreError("keychain_denied");
    },
    clearSessionToken: async () => {
      trace.push("keychain:clear");
      if (options.clearFails) throw new TokenStoreError("keychain_unavailable");
    },
  };
  const fetchImpl = async (url: string, init: HttpRequestInit): Promise<HttpReply> => {
    trace.push(`http:${url.slice(BASE.length)}:${init.headers.Authorization ?? ""}`);
    if (url.endsWith("/sign-in/email/")) {
      return new Response(JSON.stringify({ user: { id: "u-new" } }), { status: 200, headers: { "set-auth-token": "tok-new" } });
    }
    return new Response("{}", { status: 200 });
  };
  const telemetry = { setSignedIn: vi.fn((signedIn: boolean) => void trace.push(`telemetry:${signedIn}`)) };
  const controller = new SessionController({ tokenStore, auth: { baseUrl: BASE, fetchImpl }, telemetry });
  return { controller, trace, telemetry };
}

describe("SessionController", () => {
  it.each([
    [{ token: "tok-1", userId: "u1" }, { status: "authed", userId: "u1", error: null }, "tok-1"],
    [null, { status: "anon", userId: null, error: null }, null],
  ])("starts from the keychain record %j", async (stored, state, token) => {
    const { controller } = setup({ stored });
    expect(controller.state.status).toBe("loading");
    await controller.start();
    expect(controller.state).toEqual(state);
    expect(controller.getToken()).toBe(token);
  });

  it("drops a keychain read that ends after unmounting", async () => {
    const { controller } = setup({ stored: { token: "tok-1", userId: "u1" } });
    const started = controller.start();
    controller.dispose();
    await started;
    expect(controller.state.status).toBe("loading");
  });

  it("signs in, keeps the token in the keychain and in memory, never in the value", async () => {
    const { controller, trace } = setup();
    await controller.start();
    await controller.signIn("a@b.co", "pw");
    expect(controller.state).toEqual({ status: "authed", userId: "u-new", error: null });
    expect(JSON.stringify(controller.state)).not.toContain("tok-new");
    expect(controller.getToken()).toBe("tok-new");
    expect(trace).toEqual(["keychain:read", "http:/api/auth/sign-in/email/:", "keychain:write:tok-new:u-new"]);
  });

  it("a token the keychain refuses is not kept and is signed out at the service", async () => {
    const { controller, trace } = setup({ writeFails: true });
    await controller.start();
    await expect(controller.signIn("a@b.co", "pw")).rejects.toMatchObject({ code: "keychain_denied" });
    await vi.waitFor(() => expect(trace).toContain("http:/api/auth/sign-out/:Bearer tok-new"));
    expect(controller.state).toEqual({
      status: "anon",
      userId: null,
      error: "Lumeno could not use the system keychain — access was refused.",
    });
    expect(controller.hasSession()).toBe(false);
  });

  it("adoptToken keeps the hand-over's token without a sentence of its own", async () => {
    const { controller } = setup({ writeFails: true });
    await controller.start();
    await expect(controller.adoptToken("tok-h", "u-h")).rejects.toBeInstanceOf(TokenStoreError);
    expect(controller.state.error).toBeNull();
  });

  it("signs out: memory first, then the keychain, then the service", async () => {
    const { controller, trace } = setup({ stored: { token: "tok-1", userId: "u1" } });
    await controller.start();
    await controller.signOut();
    expect(controller.state).toEqual({ status: "anon", userId: null, error: null });
    expect(trace.slice(1)).toEqual(["telemetry:false", "keychain:clear", "http:/api/auth/sign-out/:Bearer tok-1"]);
  });

  it("a keychain that cannot be cleared still signs the writer out, with its sentence", async () => {
    const { controller } = setup({ stored: { token: "tok-1", userId: "u1" }, clearFails: true });
    await controller.start();
    await controller.signOut();
    expect(controller.state).toEqual({ status: "anon", userId: null, error: "The system keychain is not available right now." });
  });

  it("two 401s expire the session once and never tell the service", async () => {
    const { controller, trace, telemetry } = setup({ stored: { token: "tok-1", userId: "u1" } });
    await controller.start();
    controller.handleUnauthorized();
    controller.handleUnauthorized();
    await Promise.resolve();
    expect(controller.state).toEqual({ status: "anon", userId: null, error: SESSION_EXPIRED });
    expect(telemetry.setSignedIn).toHaveBeenCalledTimes(1);
    expect(trace.filter((step) => step.startsWith("keychain:clear"))).toHaveLength(1);
    expect(trace.some((step) => step.includes("sign-out"))).toBe(false);
  });
});

describe("SessionBinding", () => {
  it("goes dead once its session ends, and a late 401 cannot end the next session", async () => {
    const { controller } = setup({ stored: { token: "tok-1", userId: "u1" } });
    await controller.start();
    const old = controller.bindSession();
    expect(old.getToken()).toBe("tok-1");
    await controller.signOut();
    expect(old.getToken()).toBeNull();
    await controller.signIn("a@b.co", "pw");
    old.handleUnauthorized();
    expect(controller.state.status).toBe("authed");
    expect(old.getToken()).toBeNull();

    const current = controller.bindSession();
    current.handleUnauthorized();
    expect(controller.state.status).toBe("anon");
  });

  it("a binding made while signed out never gives a token", async () => {
    const { controller } = setup();
    await controller.start();
    const binding = controller.bindSession();
    await controller.signIn("a@b.co", "pw");
    expect(binding.getToken()).toBeNull();
  });
});
