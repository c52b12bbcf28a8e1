/// The page's test handles (window.__lumenoTest in a test-hook build) called from a journey,
/// and the driven window a journey opens on its desktop.
import type { Desktop } from "./desktop";
import { appBinary } from "./app";
import { Driver, type Session } from "./webdriver";

/// Calls the page handle `name` with `args` (JSON values) and gives what it resolves to.
export function callHook<T>(session: Session, name: string, ...args: unknown[]): Promise<T> {
  return session.execute<T>(
    `const hooks = window.__lumenoTest;
     if (!hooks || typeof hooks[arguments[0]] !== "function") throw new Error("no page handle " + arguments[0]);
     return hooks[arguments[0]](...arguments[1]);`,
    [name, args],
  );
}

/// A refusal as the page handles report it, or the value of a call that succeeded.
export type Outcome<T> = { ok: true; value: T } | { ok: false; code: string };

/// Starts the driver on the desktop, launches the application under it and waits for the
/// interface to boot. `args` go to the application beside "--automation".
export async function openDriven(desktop: Desktop, args: string[] = []): Promise<{ driver: Driver; session: Session }> {
  const driver = await Driver.start(desktop);
  const session = await driver.session(appBinary(), args);
  await session.waitForReady();
  return { driver, session };
}
