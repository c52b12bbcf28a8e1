/// The application's window as the library benches drive it through WebKitWebDriver, on a
/// private desktop beside the stand-in: launched
/// and timed from its process start, ended and waited for, launched again when the driver lost
/// it, and its web process found among the driver's process group.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { DeskService } from "../../dev/desk-service/src/service";
import { appBinary } from "../../e2e/harness/app";
import { startDesktop, type Desktop } from "../../e2e/harness/desktop";
import { startStandIn } from "../../e2e/harness/deskService";
import { groupMembers, readProcFile, stopEverything, waitFor } from "../../e2e/harness/processes";
import { Driver, WebDriverError, type Session } from "../../e2e/harness/webdriver";
import { waitForEngine } from "../../e2e/harness/writer";
import { processStartedAt } from "./launch-clock";
import { dataDir } from "./seeded-library";

/// How long one step of a bench may take on a loaded machine before it is given up.
export const SLOW_MS = 600_000;

export const step = (what: string) => console.error(`${new Date().toISOString().slice(11, 19)} ${what}`);

/// The session of the window the benchmark has open, if any.
let live: Session | null = null;

/// The processes of `pgid` running the program named `comm` (which the kernel cuts to fifteen
/// characters).
export function processesNamed(pgid: number, comm: string): number[] {
  return groupMembers(pgid).filter((pid) => (readProcFile(pid, "comm") ?? "").trim() === comm);
}

/// The web processes (where the page's scripts run) of process group `pgid`.
export const webProcesses = (pgid: number) => processesNamed(pgid, "WebKitWebProces");

/// Ends the session and waits until the application it launched has exited, so the next launch
/// starts from nothing.
export async function quit(driver: Driver, session: Session): Promise<void> {
  live = null;
  await session.delete();
  await waitFor("the application to exit", async () => (processesNamed(driver.process.pid, "lumeno").length > 0 ? undefined : true), 60_000);
}

/// Runs `work` once more when the window's session was lost on the way (this machine is shared,
/// and a web process starved of time for long enough is given up by the driver).
export async function attempt<T>(driver: Driver, work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (failure) {
    if (!(failure instanceof WebDriverError)) throw failure;
    step(`the session was lost (${failure.message}); once more`);
    const lost = live;
    live = null;
    await lost?.delete().catch((error: unknown) => step(`ending the lost session: ${String(error)}`));
    await stopApp(driver);
    return work();
  }
}

/// Stops what is left of the application the driver launched.
async function stopApp(driver: Driver): Promise<void> {
  for (const pid of processesNamed(driver.process.pid, "lumeno")) process.kill(pid, "SIGKILL");
  await waitFor("the application to exit", async () => (processesNamed(driver.process.pid, "lumeno").length > 0 ? undefined : true), 60_000);
}

/// Launches the application and gives the session with the wall-clock time the application's
/// process started (as the bare view's launch is timed, leaving out the driver's own start-up).
export async function launch(driver: Driver): Promise<{ session: Session; launchedAt: number }> {
  const session = await driver.session(appBinary());
  live = session;
  const app = processesNamed(driver.process.pid, "lumeno")[0];
  if (app === undefined) throw new Error("the driver started no application");
  const launchedAt = processStartedAt(app);
  await session.waitForReady(SLOW_MS);
  return { session, launchedAt };
}

/// Waits until the engine is ready and its start-up pull has ended.
export async function settled(session: Session): Promise<void> {
  await waitForEngine(session, SLOW_MS);
  await waitFor("the start-up refresh to end", async () =>
    (await session.execute<boolean>("const e = window.__lumenoTest.engine(); return e.lastPullAt !== null && !e.refreshing;")) ? true : undefined, SLOW_MS);
}

/// Runs `work` on a private desktop (its own keyring and a window manager) beside the stand-in,
/// then stops all of it.
export async function onBenchDesktop(work: (desk: DeskService, desktop: Desktop, driver: Driver) => Promise<void>): Promise<void> {
  const desk = await startStandIn();
  let started: Desktop | null = null;
  try {
    // A window manager gives the window the focus, as a writer's desktop does: without it no
    // caret is drawn and no key reaches the editor.
    const desktop = await startDesktop({ keyring: true, windowManager: true });
    started = desktop;
    await work(desk, desktop, await Driver.start(desktop));
  } finally {
    await stopEverything();
    await started?.stop();
    await desk.close();
  }
}

/// The signed-in account's library file: its name in the data folder and the owner it names.
export function signedInLibrary(desktop: Desktop): { name: string; owner: unknown } {
  const name = readdirSync(dataDir(desktop)).find((n) => /^lumeno-desk-.*\.json$/.test(n));
  if (name === undefined) throw new Error("no library file after sign-in");
  return { name, owner: (JSON.parse(readFileSync(join(dataDir(desktop), name), "utf8")) as { owner: unknown }).owner };
}
