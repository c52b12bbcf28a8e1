import { describe, expect, it, vi } from "vitest";
import { decodeSessionTokenRecord, encodeSessionTokenRecord } from "./sessionTokenRecord";
import { createTokenStore, TokenStoreError, tokenStoreErrorFrom, tokenStoreMessage, type TokenCommands } from "./tokenStore";

const ORIGIN = "https://desk.example";

function commands(overrides: Partial<TokenCommands> = {}) {
  const calls: Array<[string, ...string[]]> = [];
  const fake: TokenCommands = {
    get: vi.fn(async (origin: string) => {
      calls.push(["get", origin]);
      return null;
    }),
    set: vi.fn(async (origin: string, token: string) => {
      calls.push(["set", origin, token]);
    }),
    clear: vi.fn(async (origin: string) => {
      calls.push(["clear", origin]);
    }),
    ...overrides,
  };
  return { fake, calls };
}

describe("SessionTokenRecord", () => {
  it("is stored as JSON text with the keys in order", () => {
    expect(encodeSessionTokenRecord({ token: "t1", userId: "u1" })).toBe('{"v":1,"token":"t1","userId":"u1"}');
  });

  it.each<[string, unknown, unknown]>([
    ["a good record", '{"v":1,"token":"t1","userId":"u1"}', { token: "t1", userId: "u1" }],
    ["version 2", '{"v":2,"token":"t1","userId":"u1"}', null],
    ["text that is not JSON", "t1", null],
    ["a blank user id", '{"v":1,"token":"t1","userId":"   "}', null],
    ["a blank token", '{"v":1,"token":"","userId":"u1"}', null],
    ["a number user id", '{"v":1,"token":"t1","userId":5}', null],
    ["null", null, null],
  ])("%s reads as %j", (_name, stored, session) => {
    expect(decodeSessionTokenRecord(stored)).toEqual(session);
  });
});

describe("token store", () => {
  it("reads the record through token_get with the service origin", async () => {
    const { fake } = commands({ get: async (origin) => (origin === ORIGIN ? '{"v":1,"token":"t1","userId":"u1"}' : null) });
    expect(await createTokenStore(fake, ORIGIN).readSessionToken()).toEqual({ token: "t1", userId: "u1" });
  });

  it("every read failure is no session", async () => {
    const { fake } = commands({ get: () => Promise.reject(new Error("keychain_denied")) });
    expect(await createTokenStore(fake, ORIGIN).readSessionToken()).toBeNull();
  });

  it("writes the record's JSON text through token_set", async () => {
    const { fake, calls } = commands();
    await createTokenStore(fake, ORIGIN).writeSessionToken({ token: "t1", userId: "u1" });
    expect(calls).toEqual([["set", ORIGIN, '{"v":1,"token":"t1","userId":"u1"}']]);
  });

  it.each([
    [{ token: "", userId: "" }, "empty_token"],
    [{ token: "  ", userId: "u1" }, "empty_token"],
    [{ token: "t1", userId: " " }, "empty_account"],
  ])("refuses %j with %s before any command", async (session, code) => {
    const { fake, calls } = commands();
    await expect(createTokenStore(fake, ORIGIN).writeSessionToken(session)).rejects.toMatchObject({ name: "TokenStoreError", code, message: code });
    expect(calls).toEqual([]);
  });

  it.each<[unknown, string]>([
    ["keychain_denied", "keychain_denied"],
    [Object.assign(new Error("keychain_unavailable"), { code: "keychain_unavailable" }), "keychain_unavailable"],
    [new Error("invalid_origin"), "invalid_origin"],
    ["unknown command token_set", "ipc_unavailable"],
    [Object.assign(new Error("host_unreachable"), { code: "host_unreachable" }), "ipc_unavailable"],
    [42, "ipc_unavailable"],
  ])("a rejection %j becomes %s", async (rejection, code) => {
    const { fake } = commands({ set: () => Promise.reject(rejection), clear: () => Promise.reject(rejection) });
    const store = createTokenStore(fake, ORIGIN);
    await expect(store.writeSessionToken({ token: "t1", userId: "u1" })).rejects.toMatchObject({ code });
    await expect(store.clearSessionToken()).rejects.toMatchObject({ code });
    expect(tokenStoreErrorFrom(rejection).code).toBe(code);
  });

  it("a token store failure never carries the token", async () => {
    const { fake } = commands({ set: () => Promise.reject(new Error("keychain_failed")) });
    const error = await createTokenStore(fake, ORIGIN)
      .writeSessionToken({ token: "secret-token", userId: "u1" })
      .catch((e: TokenStoreError) => e);
    expect(String((error as Error).message) + String((error as Error).stack)).not.toContain("secret-token");
  });

  it("has a sentence for every code", () => {
    expect(tokenStoreMessage("keychain_denied")).toBe("Lumeno could not use the system keychain — access was refused.");
    expect(tokenStoreMessage("ipc_unavailable")).toBe("Lumeno could not reach the system keychain.");
    expect(tokenStoreMessage("invalid_origin")).toBe("This copy of Lumeno cannot keep a session for the server it is set up for.");
  });
});
