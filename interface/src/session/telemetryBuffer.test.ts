import { describe, expect, it, vi } from "vitest";
import { TELEMETRY_BUFFER_LIMIT, TelemetryBuffer, nowIso } from "./telemetryBuffer";
import { hasForbiddenKey } from "./telemetryContract";
import { buildTelemetryContext, makeLaunchId } from "./telemetry";

const TS = "2024-05-01T10:00:00.000Z";
const CONTEXT = buildTelemetryContext("Mozilla/5.0 (Macintosh)", "production", "1.0.0", "launch-0001");

function buffer(isDev = false, log = vi.fn()) {
  return new TelemetryBuffer({ context: CONTEXT, isDev, log });
}

const nested = (depth: number, leaf: Record<string, unknown>): unknown => {
  let value: unknown = leaf;
  for (let i = 0; i < depth; i += 1) value = { inner: value };
  return value;
};

describe("record", () => {
  it.each<[string, Record<string, unknown>, boolean]>([
    ["app_error without area", { event: "app_error", ts: TS, name: "storage_io", fatal: true }, true],
    ["app_error with an extra member", { event: "app_error", ts: TS, name: "x", fatal: false, detail: "d" }, false],
    ["api_failure with status 0", { event: "api_failure", ts: TS, endpoint: "/api/v1/desk/account/", status: 0, errorKind: "network" }, true],
    ["api_failure with status 600", { event: "api_failure", ts: TS, endpoint: "/e", status: 600, errorKind: "http_5xx" }, false],
    ["api_failure with status -1", { event: "api_failure", ts: TS, endpoint: "/e", status: -1, errorKind: "unknown" }, false],
    ["tool_run timed out", { event: "tool_run", ts: TS, toolKey: "poem-rater", outcome: "timed_out", cached: false, latencyMs: 3 }, true],
    ["tool_run with a 65-character key", { event: "tool_run", ts: TS, toolKey: "k".repeat(65), outcome: "ok", cached: false, latencyMs: 3 }, false],
    ["a local time without zone", { event: "app_background", ts: "2024-05-01T10:00:00" }, false],
    ["an unknown event", { event: "app_crash", ts: TS }, false],
    ["sync_save_ok with zero attempts", { event: "sync_save_ok", ts: TS, outcome: "saved", latencyMs: 1, queueDepth: 0, attempts: 0 }, false],
  ])("%s kept: %s", (_name, event, kept) => {
    const telemetry = buffer();
    telemetry.record(event);
    expect(telemetry.accepted).toEqual(kept ? [event] : []);
  });

  it("drops events carrying a forbidden key at any depth up to 16", () => {
    const telemetry = buffer();
    const base = { event: "app_background", ts: TS };
    telemetry.record({ ...base, extra: { deeper: { title: "My poem" } } });
    telemetry.record({ ...base, token: "secret" });
    expect(telemetry.accepted).toEqual([]);
  });

  it("keeps the oldest 500 out: after 501 events the first is gone", () => {
    const telemetry = buffer();
    for (let i = 0; i <= TELEMETRY_BUFFER_LIMIT; i += 1) telemetry.record({ event: "sync_recovered", ts: TS, replayed: i });
    expect(telemetry.accepted).toHaveLength(500);
    expect(telemetry.accepted[0]).toMatchObject({ replayed: 1 });
    expect(telemetry.accepted[499]).toMatchObject({ replayed: 500 });
  });

  it("a development build raises on a bad event and logs the good ones", () => {
    const log = vi.fn();
    const telemetry = buffer(true, log);
    expect(() => telemetry.record({ event: "app_open", ts: TS, coldStart: true, email: "a@b.c" })).toThrow(
      'telemetry: event "app_open" carries a forbidden key — see TELEMETRY_FORBIDDEN_KEYS',
    );
    expect(() => telemetry.record({ event: "app_open", ts: TS })).toThrow('telemetry: event "app_open" failed contract validation');
    telemetry.record({ event: "app_open", ts: TS, coldStart: true });
    expect(log).toHaveBeenCalledWith("[telemetry]", { event: "app_open", ts: TS, coldStart: true });
  });

  it("a release build never raises or logs", () => {
    const log = vi.fn();
    const telemetry = buffer(false, log);
    expect(() => telemetry.record(null)).not.toThrow();
    expect(() => telemetry.record({ event: "app_open", ts: TS, coldStart: true })).not.toThrow();
    expect(log).not.toHaveBeenCalled();
  });

  const throwing = () => {
    throw new Error("read");
  };
  const unreadable: Array<[string, () => unknown]> = [
    ["a BigInt event name", () => ({ event: 1n, ts: TS })],
    ["a BigInt member", () => ({ event: "sync_recovered", ts: TS, replayed: 2n })],
    ["a throwing getter", () => Object.defineProperty({ event: "app_open", ts: TS }, "coldStart", { enumerable: true, get: throwing })],
    ["a throwing event getter", () => Object.defineProperty({ ts: TS }, "event", { enumerable: true, get: throwing })],
    ["a proxy that refuses to list its keys", () => new Proxy({ event: "app_open", ts: TS, coldStart: true }, { ownKeys: throwing })],
  ];

  it.each(unreadable)("a release build drops an event with %s without raising", (_name, make) => {
    const telemetry = buffer(false);
    expect(() => telemetry.record(make())).not.toThrow();
    expect(telemetry.accepted).toEqual([]);
  });

  it.each(unreadable)("a development build reports an event with %s as failing its record", (_name, make) => {
    expect(() => buffer(true).record(make())).toThrow(/^telemetry: event .* failed contract validation$/);
  });
});

describe("hasForbiddenKey", () => {
  it.each<[string, unknown, boolean]>([
    ["two levels down", nested(2, { title: "t" }), true],
    ["sixteen levels down", nested(16, { body: "b" }), true],
    ["seventeen levels down", nested(17, { body: "b" }), false],
    ["inside a list", { items: [{ ok: 1 }, { verifier: "v" }] }, true],
    ["a capitalised name", { Title: "t" }, false],
    ["a forbidden word as a value", { name: "token" }, false],
    ["null", null, false],
  ])("%s: %s", (_name, value, expected) => {
    expect(hasForbiddenKey(value)).toBe(expected);
  });
});

describe("flush and context", () => {
  it("forms one batch of the newest 200 and empties the buffer", () => {
    const telemetry = buffer();
    for (let i = 0; i < 350; i += 1) telemetry.record({ event: "sync_recovered", ts: TS, replayed: i });
    const batch = telemetry.flush();
    expect(batch?.contractVersion).toBe(1);
    expect(batch?.context).toEqual(CONTEXT);
    expect(batch?.events).toHaveLength(200);
    expect(batch?.events[0]).toMatchObject({ replayed: 150 });
    expect(telemetry.accepted).toEqual([]);
    expect(telemetry.flush()).toBeNull();
  });

  it("the signed-in flag rides on the context", () => {
    const telemetry = buffer();
    telemetry.setSignedIn(true);
    telemetry.record({ event: "app_background", ts: TS });
    expect(telemetry.flush()?.context.signedIn).toBe(true);
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0)", "windows"],
    ["mozilla (WINDOWS)", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "macos"],
  ])("user agent %s reports %s", (agent, platform) => {
    expect(buildTelemetryContext(agent, "development", "1.0.0", "launch-1").platform).toBe(platform);
  });

  it("the launch id falls back to time and random base-36 characters", () => {
    expect(makeLaunchId(() => "uuid-1234", 0)).toBe("uuid-1234");
    const id = makeLaunchId(undefined, 36 ** 3, () => 0.5);
    expect(id).toBe("launch-1000iiiiiiii");
  });

  it("nowIso is UTC with milliseconds and Z", () => {
    expect(nowIso(Date.UTC(2024, 0, 2, 3, 4, 5, 6))).toBe("2024-01-02T03:04:05.006Z");
  });
});
