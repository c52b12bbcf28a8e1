/// What a failed journey leaves for whoever reads the run's log: a screenshot of its window and
/// what the programs it started wrote on standard error. "invalid session id" from the driver
/// says only that the window's session ended; the application's own output says whether its
/// page crashed, the driver took it for hung, or the application itself ended.
import { mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { outputOfEverything } from "./processes";
import type { Session } from "./webdriver";

/// Reports a failed journey; call it before the journey's processes are stopped.
export async function reportFailure(session: Session | null, testName: string): Promise<void> {
  const output = outputOfEverything();
  if (output !== "") console.error(`what the failed journey's programs wrote on standard error:\n${output}`);
  if (session === null) return;
  const dir = join(tmpdir(), "lumeno-e2e-screenshots");
  mkdirSync(dir, { recursive: true });
  const file = join(dir, `${testName.replace(/[^\w-]+/g, "-").slice(0, 80)}.png`);
  try {
    writeFileSync(file, await session.screenshot());
    console.error(`screenshot of the failed journey: ${file}`);
  } catch (error) {
    // The window may be what failed; the journey's own failure is the one worth reporting.
    console.error(`no screenshot of the failed journey: ${String(error)}`);
  }
}
