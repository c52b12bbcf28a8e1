import { chmodSync, existsSync, mkdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { createServer, type Server } from "node:net";
import { afterEach, describe, expect, it } from "vitest";
import { run, startDesktop, type Desktop } from "./harness/desktop";
import { SOCKET_DIR, socketPath } from "./harness/display";
import { alive, start, stopEverything, waitFor } from "./harness/processes";
import { Driver, Session } from "./harness/webdriver";

const WITH_DESKTOP = join(__dirname, "..", "scripts", "with-desktop.sh");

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

  it("never takes over the display socket of a server it cannot see, such as one in another network namespace", async () => {
    // A listening socket file with no X server of this namespace behind it is what a display
    // served from another namespace looks like from here.
    if (!existsSync(SOCKET_DIR)) {
      mkdirSync(SOCKET_DIR);
      chmodSync(SOCKET_DIR, 0o1777);
    }
    let free = 0;
    while (existsSync(socketPath(free))) free += 1;
    const foreign: Server = createServer();
    await new Promise<void>((resolve) => foreign.listen(socketPath(free), resolve));
    const inode = () => statSync(socketPath(free)).ino;
    try {
      const before = inode();
      desktop = await startDesktop();
      expect(desktop.env.DISPLAY).not.toBe(`:${free}`);
      expect(inode()).toBe(before);
    } finally {
      foreign.close();
    }
  });
});

/// Sets a property on the root window, leaves, and reads it back as a new client: a server that
/// reset when its last client left has lost it (and refused connections while resetting).
const ROOT_PROPERTY_PROBE = "xprop -root -f LUMENO_PROBE 8s -set LUMENO_PROBE kept && xprop -root LUMENO_PROBE";

describe("a run stopped by a signal", () => {
  it.each(["SIGTERM", "SIGINT", "SIGHUP"] as const)("ends every process it started, each in its own group, on %s", async (signal) => {
    // A run of its own, as an interrupted bench or journey run is: this one starts a sleeper
    // and waits to be stopped.
    const script = [
      `import { start } from ${JSON.stringify(join(__dirname, "harness", "processes.ts"))};`,
      `console.log(start("sleeper", "sleep", ["300"]).pid);`,
      `setInterval(() => undefined, 1_000);`,
    ].join("\n");
    const runner = start("a run", process.execPath, ["--import", "tsx", "--input-type=module", "--eval", script]);
    const sleeper = await waitFor("the sleeper's pid", async () => (runner.stdout.includes("\n") ? Number(runner.stdout.trim()) : undefined), 30_000, 50);
    expect(alive(sleeper)).toBe(true);

    process.kill(runner.pid, signal);
    expect((await runner.exitWithin(10_000)).signal).toBe(signal);
    await waitFor("the sleeper to end", async () => (alive(sleeper) ? undefined : true), 5_000, 50);
  });
});

describe("a desktop's display between clients", () => {
  it.each([
    {
      name: "the journeys' desktop",
      probe: async () => {
        desktop = await startDesktop();
        return (await run(desktop, "bash", ["-c", ROOT_PROPERTY_PROBE])).stdout;
      },
    },
    {
      name: "the host tests' desktop script",
      probe: async () => {
        const probe = start("with-desktop", "bash", [WITH_DESKTOP, "bash", "-c", ROOT_PROPERTY_PROBE]);
        await probe.exitWithin(60_000);
        return probe.stdout;
      },
    },
  ])("$name keeps serving, unchanged, after its last client leaves", async ({ probe }) => {
    expect(await probe()).toContain('"kept"');
  });
});

describe("the host tests' desktop script", () => {
  it("stops what its command left writing in its folders, removes them and keeps the command's status", async () => {
    // A web process that outlives the application a test killed keeps writing its caches; the
    // script's own clean-up must neither race it nor leave it running.
    const script = [
      'mkdir -p "$XDG_CACHE_HOME/shaders"',
      'setsid bash -c \'while :; do touch "$XDG_CACHE_HOME/shaders/$RANDOM"; done\' </dev/null >/dev/null 2>&1 &',
      'echo "left $! $XDG_CACHE_HOME"',
      "sleep 0.3",
    ].join("\n");
    const run = start("with-desktop", "bash", [WITH_DESKTOP, "bash", "-c", script]);
    const exit = await run.exitWithin(60_000);
    const [, pid, cache] = /left (\d+) (\S+)/.exec(run.stdout) ?? [];
    expect(pid, run.stdout + run.stderr).toBeDefined();
    const leftRunning = alive(Number(pid));
    // The writer left its process group: only this test can stop it if the script did not.
    if (leftRunning) process.kill(Number(pid), "SIGKILL");
    expect(leftRunning).toBe(false);
    expect(exit.code, run.stderr).toBe(0);
    expect(existsSync(cache!)).toBe(false);
  });
});

describe("the journeys' waits", () => {
  it("give up at once on a driver session that has ended, saying so, instead of polling out their time", async () => {
    desktop = await startDesktop();
    const driver = await Driver.start(desktop);
    // What a window's session is once its application has gone: the driver no longer knows it.
    const ended = new Session(driver.base, "0f6c6d1e-ended");
    let polls = 0;
    const waited = waitFor("the page to answer", async () => {
      polls += 1;
      return (await ended.execute<boolean>("return true;")) ? true : undefined;
    }, 60_000, 50);
    await expect(waited).rejects.toThrow(/^gave up waiting for the page to answer: invalid session id/);
    expect(polls).toBe(1);
  });

  it("keep polling through errors that a later attempt can get past", async () => {
    let polls = 0;
    const value = await waitFor("the third poll", async () => {
      polls += 1;
      if (polls < 3) throw new Error("not yet");
      return polls;
    }, 10_000, 10);
    expect(value).toBe(3);
  });
});
