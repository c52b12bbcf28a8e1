/// A private desktop for one journey: an Xvfb display, a session bus of its own (with an
/// unlocked gnome-keyring when asked), optionally a window manager, and scratch XDG folders,
/// so nothing of the machine's own session is read or written.
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { claimDisplay, type ClaimedDisplay } from "./display";
import { start, waitFor, withTimeout, type Started } from "./processes";

export interface DesktopOptions {
  /// Start gnome-keyring's secret service, unlocked, on the private bus.
  keyring?: boolean;
  /// Start a window manager: minimising and activation need one.
  windowManager?: boolean;
}

export interface Desktop {
  display: string;
  /// The environment every program on this desktop runs with.
  env: NodeJS.ProcessEnv;
  scratch: string;
  /// The process ids of the desktop's own programs (display, bus, keyring, window manager).
  pids: number[];
  stop(): Promise<void>;
}

const KEYRING_PASSWORD = "lumeno-test";

// No service directories: nothing is started on demand (portals, the accessibility bus), so
// the bus holds only what the journey starts itself.
const busConfig = (socketDir: string) => `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${socketDir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

/// Reads the first line a child writes on the given stream.
function firstLine(started: Started, stream: NodeJS.ReadableStream, what: string): Promise<string> {
  return withTimeout(
    new Promise<string>((resolve, reject) => {
      let text = "";
      stream.on("data", (chunk: Buffer) => {
        text += chunk.toString();
        const end = text.indexOf("\n");
        if (end >= 0) resolve(text.slice(0, end).trim());
      });
      void started.exited.then((exit) => reject(new Error(`${what} exited early (${exit.code ?? exit.signal}): ${started.stderr}`)));
    }),
    20_000,
    `${what} did not report in time`,
  );
}

/// Starts Xvfb on a claimed display; -displayfd tells when it is ready. A server that cannot
/// listen on the number (another namespace's server holds its abstract socket) ends at once,
/// and the next number is tried. It never resets when its last client leaves (-noreset): an
/// application started again meanwhile would find the display refusing connections.
async function startXvfb(started: Started[]): Promise<ClaimedDisplay> {
  const attempts = 10;
  let after = 0;
  let lastError: unknown;
  for (let attempt = 0; attempt < attempts; attempt += 1) {
    const claimed = claimDisplay(after);
    after = claimed.number + 1;
    const xvfb = start("Xvfb", "Xvfb", [`:${claimed.number}`, "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"], {
      stdio: ["ignore", "ignore", "pipe", "pipe"],
    });
    try {
      await firstLine(xvfb, xvfb.child.stdio[3] as NodeJS.ReadableStream, "Xvfb");
      started.push(xvfb);
      return claimed;
    } catch (error) {
      lastError = error;
      await xvfb.stop();
      claimed.release();
    }
  }
  throw new Error(`Xvfb did not start on any of ${attempts} displays`, { cause: lastError });
}

export async function startDesktop(options: DesktopOptions = {}): Promise<Desktop> {
  const scratch = mkdtempSync(join(tmpdir(), "lumeno-e2e-"));
  const dirs = { runtime: "runtime", cache: "cache", data: "data", config: "config", home: "home", bus: "bus" };
  for (const dir of Object.values(dirs)) mkdirSync(join(scratch, dir), { recursive: true, mode: 0o700 });
  const started: Started[] = [];
  let claimed: ClaimedDisplay | null = null;
  const stop = async () => {
    for (const s of [...started].reverse()) await s.stop();
    claimed?.release();
    rmSync(scratch, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  };

  try {
    claimed = await startXvfb(started);
    const display = `:${claimed.number}`;

    const env: NodeJS.ProcessEnv = {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      DISPLAY: display,
      GDK_BACKEND: "x11",
      GTK_A11Y: "none",
      NO_AT_BRIDGE: "1",
      GSETTINGS_BACKEND: "memory",
      // The web view's online state comes from GIO's network monitor, which follows the routes
      // of the machine (none in a private network namespace). The base monitor always reports
      // a network, so a journey sees the page online wherever it runs, and only the journey
      // decides when it goes offline.
      GIO_USE_NETWORK_MONITOR: "base",
      XDG_RUNTIME_DIR: join(scratch, dirs.runtime),
      XDG_CACHE_HOME: join(scratch, dirs.cache),
      XDG_DATA_HOME: join(scratch, dirs.data),
      XDG_CONFIG_HOME: join(scratch, dirs.config),
      HOME: join(scratch, dirs.home),
    };

    const configFile = join(scratch, "bus.conf");
    writeFileSync(configFile, busConfig(join(scratch, dirs.bus)));
    const bus = start("dbus-daemon", "dbus-daemon", ["--config-file", configFile, "--nofork", "--print-address=1"], { env });
    started.push(bus);
    env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus, bus.child.stdout!, "dbus-daemon");

    if (options.keyring) {
      const keyring = start("gnome-keyring-daemon", "gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
        env,
        stdio: ["pipe", "pipe", "pipe"],
      });
      started.push(keyring);
      keyring.child.stdin!.end(KEYRING_PASSWORD);
      await waitFor("the keyring on the bus", async () => ((await busHasName(env, "org.freedesktop.secrets")) ? true : undefined), 20_000);
    }

    if (options.windowManager) {
      const wm = start("openbox", "openbox", ["--sm-disable", "--config-file", "/dev/null"], { env });
      started.push(wm);
      await waitFor("the window manager", async () => ((await rootHasProperty(env, "_NET_SUPPORTING_WM_CHECK")) ? true : undefined), 20_000);
    }

    return { display, env, scratch, pids: started.map((s) => s.pid), stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

async function output(name: string, command: string, args: string[], env: NodeJS.ProcessEnv): Promise<{ code: number | null; stdout: string }> {
  const child = start(name, command, args, { env });
  const exit = await child.exitWithin(10_000);
  await child.stop();
  return { code: exit.code, stdout: child.stdout };
}

async function busHasName(env: NodeJS.ProcessEnv, name: string): Promise<boolean> {
  const { stdout } = await output("dbus-send", "dbus-send", [
    "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", `string:${name}`,
  ], env);
  return /boolean true/.test(stdout);
}

async function rootHasProperty(env: NodeJS.ProcessEnv, property: string): Promise<boolean> {
  const { stdout } = await output("xprop", "xprop", ["-root", property], env);
  return /window id/.test(stdout);
}

/// Runs a command on the desktop and gives its exit code and output.
export function run(desktop: Desktop, command: string, args: string[]): Promise<{ code: number | null; stdout: string }> {
  return output(`${command} ${args.join(" ")}`, command, args, desktop.env);
}
