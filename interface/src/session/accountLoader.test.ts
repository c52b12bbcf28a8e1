import { describe, expect, it } from "vitest";
import type { Account } from "../contract";
import { createAccountLoader, type AccountLoaderEvent } from "./accountLoader";
import { capabilityOf, INITIAL_ACCOUNT_STATE, nextAccountState, type AccountState } from "./accountState";
import { capabilityBlockReason } from "./capabilityBlockReason";
import { DeskApiError } from "./deskApiError";

const ACCOUNT: Account = { apiCapabilities: ["craft", "export"], serverTime: "2024-05-01T10:00:00Z" };

function setup() {
  let clock = 0;
  let live = true;
  const events: string[] = [];
  const answers: Array<{ resolve: (a: Account) => void; reject: (e: unknown) => void }> = [];
  const loader = createAccountLoader({
    fetchAccount: () => new Promise((resolve, reject) => answers.push({ resolve, reject })),
    emit: (event) => events.push(event.type),
    isLive: () => live,
    now: () => clock,
  });
  return {
    loader,
    events,
    answers,
    tick: (ms: number) => (clock += ms),
    unmount: () => (live = false),
  };
}

const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe("createAccountLoader", () => {
  it("two unforced loads 10 s apart send one request", async () => {
    const t = setup();
    const first = t.loader.load(false);
    t.answers[0]!.resolve(ACCOUNT);
    await first;
    t.tick(10_000);
    await t.loader.load(false);
    expect(t.answers).toHaveLength(1);
    t.tick(20_000);
    void t.loader.load(false);
    expect(t.answers).toHaveLength(2);
  });

  it("calls during a load share it, and a forced one runs one more load after it", async () => {
    const t = setup();
    const a = t.loader.load(false);
    const b = t.loader.load(true);
    const c = t.loader.load(true);
    expect(b).toBe(a);
    expect(c).toBe(a);
    t.answers[0]!.resolve(ACCOUNT);
    await flush();
    expect(t.answers).toHaveLength(2);
    t.answers[1]!.resolve(ACCOUNT);
    await a;
    expect(t.events).toEqual(["request", "loaded", "request", "loaded"]);
  });

  it("a refusal that will not change stops unforced reloads until a forced one", async () => {
    const t = setup();
    const first = t.loader.load(false);
    t.answers[0]!.reject(new DeskApiError("not_found", { status: 404 }));
    await first;
    t.tick(60_000);
    await t.loader.load(false);
    expect(t.answers).toHaveLength(1);
    void t.loader.load(true);
    expect(t.answers).toHaveLength(2);
    expect(t.events).toEqual(["request", "failed", "request"]);
  });

  it("a retryable failure does not block the next reload", async () => {
    const t = setup();
    const first = t.loader.load(false);
    t.answers[0]!.reject(new DeskApiError("server_error", { status: 503 }));
    await first;
    t.tick(30_000);
    void t.loader.load(false);
    expect(t.answers).toHaveLength(2);
  });

  it("unauthorized emits signed_out", async () => {
    const t = setup();
    const first = t.loader.load(false);
    t.answers[0]!.reject(new DeskApiError("unauthorized", { status: 401 }));
    await first;
    expect(t.events).toEqual(["request", "signed_out"]);
  });

  it("after unmounting it emits nothing and runs no extra load", async () => {
    const t = setup();
    const a = t.loader.load(false);
    void t.loader.load(true);
    t.unmount();
    t.answers[0]!.resolve(ACCOUNT);
    await a;
    expect(t.events).toEqual(["request"]);
    expect(t.answers).toHaveLength(1);
  });
});

describe("account state", () => {
  const run = (events: AccountLoaderEvent[], from: AccountState = INITIAL_ACCOUNT_STATE) => events.reduce(nextAccountState, from);

  it.each<[string, AccountLoaderEvent[], AccountState]>([
    ["first load", [{ type: "request" }, { type: "loaded", account: ACCOUNT }], { status: "ready", account: ACCOUNT }],
    ["first load fails", [{ type: "request" }, { type: "failed" }], { status: "unavailable", account: null }],
    [
      "a failed reload keeps the account",
      [{ type: "loaded", account: ACCOUNT }, { type: "request" }, { type: "failed" }],
      { status: "ready", account: ACCOUNT },
    ],
    ["a reload ending unauthorized", [{ type: "loaded", account: ACCOUNT }, { type: "signed_out" }], { status: "unavailable", account: null }],
    ["a retry after an unavailable start", [{ type: "failed" }, { type: "request" }], { status: "loading", account: null }],
  ])("%s", (_name, events, state) => {
    expect(run(events)).toEqual(state);
  });

  it.each<[Account | null, string, string]>([
    [null, "craft", "unknown"],
    [ACCOUNT, "craft", "available"],
    [ACCOUNT, "Craft", "absent"],
    [ACCOUNT, "arc", "absent"],
  ])("capability of %j %s is %s", (account, word, state) => {
    expect(capabilityOf(account, word)).toBe(state);
  });
});

describe("capabilityBlockReason", () => {
  it.each<["available" | "absent" | "unknown", boolean, string | null]>([
    ["absent", true, "Soon"],
    ["absent", false, "Soon"],
    ["unknown", true, "Needs a connection"],
    ["available", false, "Needs a connection"],
    ["available", true, null],
  ])("%s, online %s: %s", (state, online, reason) => {
    expect(capabilityBlockReason(state, online, "Needs a connection")).toBe(reason);
  });
});
