/// The page's menu installs: the app shell's `installAppMenu` on every change of `MenuState`,
/// and the sign-in screen's `installStartMenu`. Both go through the page's one queue and do
/// nothing when the page runs outside the shell.

import type { Paper } from "../../contract";
import { getTelemetry } from "../../session/telemetry";
import type { CommandBus } from "../commandBus";
import { buildAppMenu, buildStartMenu } from "./buildAppMenu";
import { hostMenuPort } from "./hostMenuPort";
import { menuFailureReporter } from "./menuFailureReport";
import { MenuInstaller } from "./menuInstaller";
import { nothingOpenState, type MenuState } from "./menuModel";
import { MenuUpdateQueue } from "./menuUpdateQueue";
import { pageMenuOptions } from "./pageMenuOptions";

let pageInstaller: MenuInstaller | null = null;
let pageQueue: MenuUpdateQueue | null = null;

function insideShell(): boolean {
  return typeof window !== "undefined" && window.__LUMENO_IPC__ !== undefined;
}

function installer(): MenuInstaller {
  if (pageInstaller === null) {
    const report = menuFailureReporter({
      warn: (message) => console.warn(message),
      record: (event) => getTelemetry().record(event),
      now: () => Date.now(),
    });
    pageQueue = new MenuUpdateQueue(report);
    pageInstaller = new MenuInstaller(hostMenuPort(), pageQueue, report);
  }
  return pageInstaller;
}

/// Installs the application menu of `state`, its items running their commands on `bus`.
export function installAppMenu(bus: CommandBus, state: MenuState): void {
  if (!insideShell()) return;
  installer().submit(bus, buildAppMenu(bus, state));
}

/// Installs the menu shown before sign-in: on macOS the start menu of native items; elsewhere
/// the application menu of nothing open with every command disabled, which has the application
/// menu's shape, so signing in only updates it in place.
export function installStartMenu(theme: Paper = "light"): void {
  if (!insideShell()) return;
  const options = pageMenuOptions();
  const model = options.macos ? buildStartMenu(options) : buildAppMenu(null, nothingOpenState(theme), options);
  installer().submit(null, model);
}

/// Resolves once every install submitted so far has ended (at once when none was made).
export function menuInstallsSettled(): Promise<void> {
  return pageQueue?.whenIdle() ?? Promise.resolve();
}
