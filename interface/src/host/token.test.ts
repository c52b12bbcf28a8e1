import { afterEach, describe, expect, it } from "vitest";

import { HostCallError, setHostIpcForTests } from "./bridge";
import { hostTokenCommands, tokenClear, tokenGet, tokenSet } from "./token";

interface Recorded {
  name: string;
  args: Record<string, unknown>;
}

/// A fake host: records each call and answers with the scripted outcome.
function fakeHost(answer: (call: Recorded) => unknown) {
  const calls: Recorded[] = [];
  setHostIpcForTests({
    invoke: async (name, args) => {
      const call = { name, args };
      calls.push(call);
      return answer(call);
    },
  });
  return calls;
}

const ORIGIN = "https://desk.lumeno.app";

afterEach(() => setHostIpcForTests(null));

describe("token commands", () => {
  it("sends each command by its exact name with its named arguments", async () => {
    const calls = fakeHost((call) => (call.name === "token_get" ? "  tok  " : null));
    await expect(tokenGet(ORIGIN)).resolves.toBe("  tok  ");
    await expect(tokenSet(ORIGIN, "  tok  ")).resolves.toBeUndefined();
    await expect(tokenClear(ORIGIN)).resolves.toBeUndefined();
    expect(calls).toEqual([
      { name: "token_get", args: { origin: ORIGIN } },
      { name: "token_set", args: { origin: ORIGIN, token: "  tok  " } },
      { name: "token_clear", args: { origin: ORIGIN } },
    ]);
  });

  it("reads a missing entry as null", async () => {
    fakeHost(() => null);
    await expect(tokenGet(ORIGIN)).resolves.toBeNull();
    fakeHost(() => undefined);
    await expect(tokenGet(ORIGIN)).resolves.toBeNull();
  });

  const rejections: Array<[string, unknown, string]> = [
    ["empty token", "empty_token", "empty_token"],
    ["bad origin", "invalid_origin", "invalid_origin"],
    ["no keyring", "keychain_unavailable", "keychain_unavailable"],
    ["locked keyring", "keychain_denied", "keychain_denied"],
    ["broken entry", "keychain_failed", "keychain_failed"],
    ["argument reader", "invalid_argument", "invalid_argument"],
    ["error object", new Error("keychain_denied"), "keychain_denied"],
    ["operating-system text", "The name org.freedesktop.secrets was not provided", "host_unreachable"],
  ];
  it.each(rejections)("turns a rejection into its code word (%s)", async (_label, reason, code) => {
    fakeHost(() => {
      throw reason;
    });
    for (const run of [() => tokenGet(ORIGIN), () => tokenSet(ORIGIN, "t"), () => tokenClear(ORIGIN)]) {
      const error = await run().catch((e: unknown) => e);
      expect(error).toBeInstanceOf(HostCallError);
      expect((error as HostCallError).code).toBe(code);
    }
  });

  const badReplies: Array<[string, () => Promise<unknown>, unknown]> = [
    ["get answering a number", () => tokenGet(ORIGIN), 42],
    ["get answering an object", () => tokenGet(ORIGIN), { token: "t" }],
    ["set answering text", () => tokenSet(ORIGIN, "t"), "ok"],
    ["clear answering true", () => tokenClear(ORIGIN), true],
  ];
  it.each(badReplies)("refuses a reply of the wrong shape (%s)", async (_label, run, reply) => {
    fakeHost(() => reply);
    await expect(run()).rejects.toMatchObject({ name: "HostCallError", code: "host_unreachable" });
  });

  it("fails as unreachable without a host", async () => {
    await expect(tokenGet(ORIGIN)).rejects.toMatchObject({ code: "host_unreachable" });
  });

  it("offers the three commands as one port", async () => {
    const calls = fakeHost(() => null);
    await hostTokenCommands.set(ORIGIN, "t");
    await hostTokenCommands.clear(ORIGIN);
    await expect(hostTokenCommands.get(ORIGIN)).resolves.toBeNull();
    expect(calls.map((c) => c.name)).toEqual(["token_set", "token_clear", "token_get"]);
  });
});
