import { describe, expect, it } from "vitest";
import { createReadThrottle } from "./readThrottle";

/// A read whose end the test decides, with a trace of starts and ends.
function harness() {
  let clock = 0;
  const trace: string[] = [];
  const pending = new Map<string, { resolve: () => void; reject: (e: Error) => void }>();
  const throttle = createReadThrottle({ clock: () => clock, minIntervalMs: 30_000 });
  const reader = (name: string) => () =>
    new Promise<void>((resolve, reject) => {
      trace.push(`start:${name}@${clock}`);
      pending.set(name, {
        resolve: () => {
          trace.push(`end:${name}`);
          resolve();
        },
        reject: (e) => {
          trace.push(`fail:${name}`);
          reject(e);
        },
      });
    });
  const end = async (name: string, error?: Error) => {
    const read = pending.get(name);
    if (!read) throw new Error(`read ${name} never started`);
    if (error) read.reject(error);
    else read.resolve();
    await flush();
  };
  return { throttle, reader, trace, end, advance: (ms: number) => (clock += ms) };
}

async function flush() {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}

/// Records when a completion settles, and how.
function watch(completion: Promise<void>, log: string[], name: string) {
  completion.then(
    () => log.push(`${name}:done`),
    (e: Error) => log.push(`${name}:failed:${e.message}`),
  );
}

describe("createReadThrottle", () => {
  it("skips unforced reads within the interval of the last start, and reads again after it", async () => {
    const h = harness();
    void h.throttle.read(false, h.reader("a"));
    await h.end("a");
    h.advance(10_000);
    await h.throttle.read(false, h.reader("b"));
    h.advance(20_000);
    void h.throttle.read(false, h.reader("c"));
    await h.end("c");
    expect(h.trace).toEqual(["start:a@0", "end:a", "start:c@30000", "end:c"]);
  });

  it("a forced read ignores the interval", async () => {
    const h = harness();
    void h.throttle.read(false, h.reader("a"));
    await h.end("a");
    h.advance(1);
    void h.throttle.read(true, h.reader("b"));
    await h.end("b");
    expect(h.trace).toEqual(["start:a@0", "end:a", "start:b@1", "end:b"]);
  });

  it("single flight: an unforced call joins the read in flight and queues nothing", async () => {
    const h = harness();
    const log: string[] = [];
    watch(h.throttle.read(false, h.reader("a")), log, "first");
    h.advance(40_000);
    watch(h.throttle.read(false, h.reader("b")), log, "joined");
    await h.end("a");
    expect(h.trace).toEqual(["start:a@0", "end:a"]);
    expect(log).toEqual(["first:done", "joined:done"]);
  });

  it("forced calls during a read queue one read, the latest, and every completion waits for it", async () => {
    const h = harness();
    const log: string[] = [];
    watch(h.throttle.read(false, h.reader("a")), log, "first");
    for (const name of ["b", "c", "d"]) watch(h.throttle.read(true, h.reader(name)), log, name);
    h.advance(5);
    await h.end("a");
    expect(h.trace).toEqual(["start:a@0", "end:a", "start:d@5"]);
    expect(log).toEqual([]);
    await h.end("d");
    expect(log).toEqual(["first:done", "b:done", "c:done", "d:done"]);
  });

  it("a failure reaches the caller whose call started it, and the queued read still runs", async () => {
    const h = harness();
    const log: string[] = [];
    watch(h.throttle.read(false, h.reader("a")), log, "first");
    void h.throttle.read(true, h.reader("b"));
    await h.end("a", new Error("network"));
    expect(h.trace).toEqual(["start:a@0", "fail:a", "start:b@0"]);
    await h.end("b");
    expect(log).toEqual(["first:failed:network"]);
  });

  it("a queued read's failure leaves the completion it followed alone, and the throttle works on", async () => {
    const h = harness();
    const log: string[] = [];
    watch(h.throttle.read(false, h.reader("a")), log, "first");
    void h.throttle.read(true, h.reader("b"));
    await h.end("a");
    await h.end("b", new Error("timeout"));
    expect(log).toEqual(["first:done"]);
    void h.throttle.read(true, h.reader("c"));
    expect(h.trace.at(-1)).toBe("start:c@0");
  });

  it("a forced call during a queued read queues behind that one", async () => {
    const h = harness();
    const log: string[] = [];
    watch(h.throttle.read(false, h.reader("a")), log, "first");
    void h.throttle.read(true, h.reader("b"));
    await h.end("a");
    watch(h.throttle.read(true, h.reader("c")), log, "during-b");
    await h.end("b");
    expect(h.trace).toEqual(["start:a@0", "end:a", "start:b@0", "end:b", "start:c@0"]);
    expect(log).toEqual([]);
    await h.end("c");
    expect(log).toEqual(["during-b:done", "first:done"]);
  });
});
