/// One sync journey's world: a private desktop with a keyring, the stand-in desk service on the
/// development port, WebKitWebDriver, and the application's window; torn down together, also
/// when the journey fails.
import type { DeskService } from "../../dev/desk-service/src/service";
import { startDesktop, type Desktop } from "./desktop";
import { DEMO, startStandIn } from "./deskService";
import { groupMembers, readProcFile, stopEverything, waitFor } from "./processes";
import { reportFailure } from "./failure";
import { Driver, WebDriverError, type Session } from "./webdriver";
import { openWindow, signIn, waitForEngine } from "./writer";
import { windowsTitled } from "./x11";

export class Journey {
  session: Session | null = null;

  private constructor(
    readonly desktop: Desktop,
    readonly desk: DeskService,
    readonly driver: Driver,
  ) {}

  static async start(options: { windowManager?: boolean } = {}): Promise<Journey> {
    const desk = await startStandIn();
    let desktop: Desktop | null = null;
    try {
      desktop = await startDesktop({ keyring: true, windowManager: options.windowManager });
      return new Journey(desktop, desk, await Driver.start(desktop));
    } catch (error) {
      await stopEverything();
      await desktop?.stop();
      await desk.close();
      throw error;
    }
  }

  /// Starts (or restarts) the application and waits for its interface.
  async open(): Promise<Session> {
    this.session = await openWindow(this.driver);
    return this.session;
  }

  /// Starts the application and signs the demo writer in, with the engine ready.
  async openSignedIn(): Promise<Session> {
    const session = await this.open();
    await signIn(session, DEMO.email, DEMO.password);
    await waitForEngine(session);
    return session;
  }

  /// Starts the application again after its window was closed by other means than the driver
  /// (the writer's close request): the driver's session on the old window is ended first.
  async reopen(): Promise<Session> {
    const stale = this.session;
    this.session = null;
    if (stale !== null) await stale.delete().catch((error: unknown) => {
      // The window, and with it the session's browser, is already gone: that is the point.
      if (!(error instanceof WebDriverError)) throw error;
    });
    return this.open();
  }

  /// Ends the driver's session, which closes the window and ends the process.
  async close(): Promise<void> {
    const session = this.session;
    this.session = null;
    await session?.delete();
    await this.windowGone();
  }

  /// Waits until no window of the application is left on the display.
  windowGone(ms = 30_000): Promise<true> {
    return waitFor("the window to go", async () => ((await windowsTitled(this.desktop, "Lumeno", false)).length === 0 ? true : undefined), ms);
  }

  /// Waits until the application's process (launched by the driver, in its process group) has
  /// ended.
  appGone(ms = 30_000): Promise<true> {
    return waitFor("the application to exit", async () => {
      const names = groupMembers(this.driver.process.pid).map((pid) => (readProcFile(pid, "comm") ?? "").trim());
      return names.includes("lumeno") ? undefined : true;
    }, ms);
  }

  /// Every process the journey has running: the desktop's, the driver and what it launched.
  processIds(): number[] {
    return [...this.desktop.pids, this.driver.process.pid, ...groupMembers(this.driver.process.pid)];
  }

  async stop(failedTest: string | null): Promise<void> {
    try {
      if (failedTest !== null) await reportFailure(this.session, failedTest);
    } finally {
      await stopEverything();
      await this.desktop.stop();
      await this.desk.close();
    }
  }
}
