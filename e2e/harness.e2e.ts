import { afterEach, describe, expect, it } from "vitest";
import { run, startDesktop, type Desktop } from "./harness/desktop";
import { alive, start, stopEverything, waitFor } from "./harness/processes";

let desktop: Desktop | null = null;
afterEach(async () => {
  await stopEverything();
  await desktop?.stop();
  desktop = null;
});

describe("the journeys' private desktop", () => {
  it("gives a display, a private bus with an unlocked keyring, and leaves nothing running", async () => {
    desktop = await startDesktop({ keyring: true, windowManager: true });
    expect(desktop.env.DISPLAY).toMatch(/^:\d+$/);
    expect(desktop.env.DBUS_SESSION_BUS_ADDRESS).toContain(desktop.scratch);
    expect(desktop.env.HOME!.startsWith(desktop.scratch)).toBe(true);

    const stored = await run(desktop, "bash", ["-c", "printf secret | secret-tool store --label=probe probe e2e && secret-tool lookup probe e2e"]);
    expect(stored).toEqual({ code: 0, stdout: "secret" });

    const sleeper = start("sleeper", "bash", ["-c", "sleep 300 & echo $!; sleep 300"], { env: desktop.env });
    await waitFor("the sleeper's child", async () => (sleeper.stdout.includes("\n") ? true : undefined), 10_000, 50);
    const pids = [sleeper.pid, Number(sleeper.stdout.trim()), ...desktop.pids];
    expect(pids.every(alive)).toBe(true);
    await stopEverything();
    await desktop.stop();
    desktop = null;
    // A killed orphan is reaped by init a moment later.
    await waitFor("every process to end", async () => (pids.filter(alive).length === 0 ? true : undefined), 5_000, 50);
  });
});
