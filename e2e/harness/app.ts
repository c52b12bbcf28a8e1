/// The application under test: the binary named by LUMENO_APP, launched by the driver or, for
/// the journeys that need the single-instance guard and the exit status, on its own.
import { accessSync, constants } from "node:fs";
import { isAbsolute } from "node:path";
import type { Desktop } from "./desktop";
import { start, type Started } from "./processes";

/// The application's absolute path. A missing binary fails the journey: a suite that skipped
/// would pass without having shown anything.
export function appBinary(): string {
  const binary = process.env.LUMENO_APP;
  if (!binary) throw new Error("LUMENO_APP is not set: point it at a test-hook build of lumeno");
  if (!isAbsolute(binary)) throw new Error(`LUMENO_APP must be an absolute path, not ${binary}`);
  accessSync(binary, constants.X_OK);
  return binary;
}

/// Launches the application on the desktop without the driver (no automation): the ordinary
/// single-instance start-up a writer gets.
export function launchApp(desktop: Desktop, options: { args?: string[]; env?: NodeJS.ProcessEnv } = {}): Started {
  return start("lumeno", appBinary(), options.args ?? [], { env: { ...desktop.env, ...options.env } });
}
