import { afterEach, describe, expect, it } from "vitest";

import { deliverHostEvent, setHostIpcForTests } from "./bridge";
import { KvStore } from "./kvStore";
import { onMoved, onCloseRequested, setPosition, setSize, availableMonitors } from "./window";

/// A fake host answering from a table by call name, recording each call.
function fakeHost(answers: Record<string, unknown>) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  setHostIpcForTests({
    async invoke(name, args) {
      calls.push([name, args]);
      if (!(name in answers)) throw "not_found";
      const answer = answers[name];
      if (answer instanceof Error) throw answer.message;
      return answer;
    },
  });
  return calls;
}

afterEach(() => setHostIpcForTests(null));

describe("KvStore", () => {
  it("speaks to one host store by its handle", async () => {
    const calls = fakeHost({
      "store|load": 4,
      "store|get": { exists: true, value: { theme: "dark" } },
      "store|set": null,
      "store|save": null,
      "store|keys": ["prefs"],
    });
    const store = await KvStore.load("lumeno-prefs.json");
    expect(await store.get("prefs")).toEqual({ theme: "dark" });
    await store.set("prefs", { theme: "sepia" });
    await store.save();
    expect(await store.keys()).toEqual(["prefs"]);
    expect(calls).toEqual([
      ["store|load", { path: "lumeno-prefs.json" }],
      ["store|get", { rid: 4, key: "prefs" }],
      ["store|set", { rid: 4, key: "prefs", value: { theme: "sepia" } }],
      ["store|save", { rid: 4 }],
      ["store|keys", { rid: 4 }],
    ]);
  });

  it("tells an absent key from a stored null, and refuses a malformed reply", async () => {
    fakeHost({ "store|load": 1, "store|get": { exists: false, value: null }, "store|length": "three" });
    const store = await KvStore.load("p.json");
    expect(await store.get("missing")).toBeUndefined();
    await expect(store.length()).rejects.toThrow();
  });

  it("passes the host's refusal on as its code", async () => {
    fakeHost({ "store|load": new Error("invalid_path") });
    await expect(KvStore.load("../x")).rejects.toMatchObject({ code: "invalid_path" });
  });
});

describe("window", () => {
  it("sends physical sizes and positions as plain numbers", async () => {
    const calls = fakeHost({ "window|set_size": null, "window|set_position": null });
    await setSize({ width: 1100, height: 760 });
    await setPosition({ x: -20, y: 40 });
    expect(calls).toEqual([
      ["window|set_size", { width: 1100, height: 760 }],
      ["window|set_position", { x: -20, y: 40 }],
    ]);
  });

  it("validates monitors", async () => {
    const monitor = { name: "DP-1", position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 };
    fakeHost({ "window|available_monitors": [monitor] });
    expect(await availableMonitors()).toEqual([monitor]);
    fakeHost({ "window|available_monitors": [{ name: "DP-1" }] });
    await expect(availableMonitors()).rejects.toThrow();
  });

  it("delivers well-formed events and drops malformed ones", async () => {
    const calls = fakeHost({ "event|listen": null, "event|unlisten": null });
    const moves: unknown[] = [];
    let closes = 0;
    const stopMoves = await onMoved((p) => moves.push(p));
    const stopClose = await onCloseRequested(() => (closes += 1));
    deliverHostEvent("window-moved", { x: 5, y: 6 });
    deliverHostEvent("window-moved", { x: "5" });
    deliverHostEvent("window-close-requested", null);
    expect(moves).toEqual([{ x: 5, y: 6 }]);
    expect(closes).toBe(1);
    await stopMoves();
    await stopClose();
    expect(calls.map(([name, args]) => `${name}:${String(args.event)}`)).toEqual([
      "event|listen:window-moved",
      "event|listen:window-close-requested",
      "event|unlisten:window-moved",
      "event|unlisten:window-close-requested",
    ]);
  });
});
