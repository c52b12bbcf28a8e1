import { afterEach, describe, expect, it } from "vitest";
import { setHostIpcForTests } from "../host/bridge";
import { hostTokenCommands } from "../host/token";
import { createTokenStore } from "./tokenStore";

const ORIGIN = "http://localhost:3022";

function fakeHost(answer: (name: string, args: Record<string, unknown>) => Promise<unknown>) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  setHostIpcForTests({
    invoke: (name, args) => {
      calls.push([name, args]);
      return answer(name, args);
    },
  });
  return calls;
}

afterEach(() => setHostIpcForTests(null));

describe("token commands over the bridge", () => {
  it("names the three commands with the origin and the record's text", async () => {
    const stored: Record<string, string> = {};
    const calls = fakeHost(async (name, args) => {
      if (name === "token_set") stored[args.origin as string] = args.token as string;
      if (name === "token_get") return stored[args.origin as string] ?? null;
      if (name === "token_clear") delete stored[args.origin as string];
      return null;
    });
    const store = createTokenStore(hostTokenCommands, ORIGIN);
    await store.writeSessionToken({ token: "tok-1", userId: "u1" });
    expect(await store.readSessionToken()).toEqual({ token: "tok-1", userId: "u1" });
    await store.clearSessionToken();
    expect(await store.readSessionToken()).toBeNull();
    expect(calls.map(([name]) => name)).toEqual(["token_set", "token_get", "token_clear", "token_get"]);
    expect(calls[0]![1]).toEqual({ origin: ORIGIN, token: '{"v":1,"token":"tok-1","userId":"u1"}' });
    expect(calls[2]![1]).toEqual({ origin: ORIGIN });
  });

  it.each([
    ["keychain_denied", "keychain_denied"],
    ["invalid_origin", "invalid_origin"],
    ["unknown command: token_set", "ipc_unavailable"],
  ])("a host rejection %j becomes %s", async (rejection, code) => {
    fakeHost(() => Promise.reject(rejection));
    await expect(createTokenStore(hostTokenCommands, ORIGIN).writeSessionToken({ token: "t", userId: "u" })).rejects.toMatchObject({
      name: "TokenStoreError",
      code,
    });
  });

  it("without a host the store reports ipc_unavailable and reads no session", async () => {
    const store = createTokenStore(hostTokenCommands, ORIGIN);
    await expect(store.clearSessionToken()).rejects.toMatchObject({ code: "ipc_unavailable" });
    expect(await store.readSessionToken()).toBeNull();
  });
});
