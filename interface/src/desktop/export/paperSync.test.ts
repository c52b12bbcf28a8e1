import { describe, expect, it } from "vitest";

import type { Paper, ServerPreferences } from "../../contract";
import type { CapabilityState } from "../../session";
import { initialPaperSyncState, paperSyncStep, type PaperSyncAction, type PaperSyncEffect, type PaperSyncState } from "./paperSync";

const SET_AT = "2026-12-01T10:00:00Z";
const row = (paper: Paper, updatedAt: string | null = SET_AT): ServerPreferences => ({ paper, updatedAt });
const read = (r: ServerPreferences | null, local: Paper, capability: CapabilityState = "available"): PaperSyncAction => ({
  type: "account_read",
  row: r,
  capability,
  local,
});

/// Runs actions from `state`, returning the effects as short words ("put:dark", "adopt:sepia").
function run(actions: PaperSyncAction[], state: PaperSyncState = initialPaperSyncState(true, "available")) {
  const effects: string[] = [];
  for (const action of actions) {
    const step = paperSyncStep(state, action);
    state = step.state;
    if (step.effect) effects.push(word(step.effect));
  }
  return { state, effects };
}
const word = (effect: PaperSyncEffect) => `${effect.type}:${effect.paper}`;

describe("paperSyncStep", () => {
  it("sends a choice at once and takes the service's answer as its own", () => {
    const { state, effects } = run([{ type: "choice", paper: "dark" }, { type: "put_ok", paper: "dark" }]);
    expect(effects).toEqual(["put:dark"]);
    expect(state).toMatchObject({ pending: null, inFlight: null, consumedServer: "dark", failed: null });
  });

  it("sends a choice made offline after reconnecting", () => {
    const offline = initialPaperSyncState(false, "available");
    const { effects } = run([{ type: "choice", paper: "dark" }, { type: "connection", online: true }], offline);
    expect(effects).toEqual(["put:dark"]);
  });

  it("adopts a paper another device set, once", () => {
    const { effects } = run([read(row("light"), "light"), read(row("sepia"), "light"), read(row("sepia"), "sepia")]);
    expect(effects).toEqual(["adopt:light", "adopt:sepia"]);
  });

  it("ignores one read that predates this device's own write, then adopts what the service holds", () => {
    const { effects } = run([
      read(row("light"), "light"),
      { type: "choice", paper: "dark" },
      { type: "put_ok", paper: "dark" },
      read(row("light"), "dark"),
      read(row("light"), "dark"),
    ]);
    expect(effects).toEqual(["adopt:light", "put:dark", "adopt:light"]);
  });

  it("sends this device's paper when the service has never stored one", () => {
    expect(run([read(row("light", null), "sepia")]).effects).toEqual(["put:sepia"]);
    expect(run([read(row("sepia", null), "sepia")]).effects).toEqual([]);
  });

  it.each<[string, CapabilityState]>([
    ["absent", "absent"],
    ["unknown", "unknown"],
  ])("neither sends nor adopts while the capability is %s", (_, capability) => {
    const start = initialPaperSyncState(true, capability);
    const { effects } = run(
      [
        { type: "choice", paper: "dark" },
        read(row("sepia"), "dark", capability),
        read(row("light", null), "dark", capability),
        { type: "connection", online: true },
      ],
      start,
    );
    expect(effects).toEqual([]);
  });

  it("sends a waiting choice once the capability arrives", () => {
    const start = initialPaperSyncState(true, "unknown");
    expect(run([{ type: "choice", paper: "dark" }, { type: "capability", capability: "available" }], start).effects).toEqual(["put:dark"]);
  });

  it("keeps one send in flight and sends the newer choice after it", () => {
    const { effects, state } = run([
      { type: "choice", paper: "dark" },
      { type: "choice", paper: "sepia" },
      { type: "choice", paper: "dark" },
      { type: "put_ok", paper: "dark" },
    ]);
    // The choice equal to the one in flight is not sent twice.
    expect(effects).toEqual(["put:dark"]);
    expect(state).toMatchObject({ pending: null, inFlight: null });

    const newer = run([{ type: "choice", paper: "dark" }, { type: "choice", paper: "sepia" }, { type: "put_ok", paper: "dark" }]);
    expect(newer.effects).toEqual(["put:dark", "put:sepia"]);
  });

  it("holds a failed send until something changes", () => {
    const failed = run([{ type: "choice", paper: "dark" }, { type: "put_failed", paper: "dark" }]);
    expect(failed.state).toMatchObject({ pending: "dark", failed: "dark", inFlight: null });

    const triggers: Array<[string, PaperSyncAction, string[]]> = [
      ["going offline keeps it held", { type: "connection", online: false }, []],
      ["reconnecting", { type: "connection", online: true }, ["put:dark"]],
      ["a capability change", { type: "capability", capability: "available" }, ["put:dark"]],
      ["an account read", read(row("light"), "dark"), ["put:dark"]],
      ["a new choice", { type: "choice", paper: "sepia" }, ["put:sepia"]],
    ];
    for (const [name, action, effects] of triggers) {
      expect(run([action], failed.state).effects, name).toEqual(effects);
    }
  });

  it("forgets everything but the connection and capability on sign-out", () => {
    const busy = run([read(row("light"), "light"), { type: "choice", paper: "dark" }, { type: "put_ok", paper: "dark" }, { type: "choice", paper: "sepia" }]);
    const { state } = run([{ type: "signed_out" }], busy.state);
    expect(state).toEqual(initialPaperSyncState(true, "available"));
  });
});
