/// The world of one test in a journey file that drives the application on a desktop of its own:
/// the desktop, the driven session, and whatever else the test starts (a server, a scratch
/// folder). After each test, pass or fail: a screenshot of a failed test's window, every started
/// process stopped, the desktop ended, then the test's own clean-ups.
import type { Server } from "node:http";
import { afterEach } from "vitest";
import { startDesktop, type Desktop, type DesktopOptions } from "./desktop";
import { openDriven } from "./page";
import { stopEverything } from "./processes";
import { reportFailure } from "./failure";
import type { Driver, Session } from "./webdriver";

export class Scene {
  private current: Desktop | null = null;
  private watched: Session | null = null;
  private cleanups: Array<() => unknown> = [];

  /// The test's desktop; fails when the test has not started one.
  get desktop(): Desktop {
    if (this.current === null) throw new Error("this test started no desktop");
    return this.current;
  }

  /// Starts the test's desktop, or gives the one it already has.
  async startDesktop(options: DesktopOptions = {}): Promise<Desktop> {
    this.current ??= await startDesktop(options);
    return this.current;
  }

  /// Launches the application under the driver on the test's desktop (started with a keyring
  /// when there is none yet) and waits for its interface. `args` go to the application.
  async open(args: string[] = []): Promise<{ driver: Driver; session: Session }> {
    const opened = await openDriven(await this.startDesktop({ keyring: true }), args);
    this.watch(opened.session);
    return opened;
  }

  /// Names the session whose window a failed test keeps a screenshot of (null: none).
  watch(session: Session | null): void {
    this.watched = session;
  }

  /// Runs `cleanup` after the test, once every process has stopped.
  onTeardown(cleanup: () => unknown): void {
    this.cleanups.push(cleanup);
  }

  async end(test: string, failed: boolean): Promise<void> {
    if (failed) await reportFailure(this.watched, test);
    this.watched = null;
    try {
      await stopEverything();
      await this.current?.stop();
    } finally {
      this.current = null;
      const cleanups = this.cleanups.splice(0);
      for (const cleanup of cleanups) await cleanup();
    }
  }
}

/// A scene for every test of the calling file, ended after each.
export function useScene(): Scene {
  const scene = new Scene();
  afterEach(async (context) => scene.end(context.task.name, context.task.result?.state === "fail"));
  return scene;
}

/// Closes a server of the test's own, cutting the connections still open on it.
export function closeServer(server: Server): Promise<void> {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(() => resolve()));
}
