/// Kills the real application with SIGKILL in the middle of a run of library writes from its
/// page, again and again, and counts the library files left torn or empty (expected: 0).
/// Prints the figures; it asserts nothing.
///
///   LUMENO_APP=/abs/build/lumeno npx tsx scripts/bench/kill-app-during-writes.ts [RUNS]
///
/// Each run launches the application under the driver on one private desktop (the same data
/// folder throughout), starts the page writing versions 1, 2, 3, ... of one library file as the
/// library writes, from pieces (`store_stage`, `store_write_pieces`), kills the process once the
/// writes are under way, and checks that the file is exactly one whole version.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { appBinary } from "../../e2e/harness/app";
import { startDesktop } from "../../e2e/harness/desktop";
import { alive, sleep, stopEverything, waitFor } from "../../e2e/harness/processes";
import { Driver, WebDriverError } from "../../e2e/harness/webdriver";

const NAME = "lumeno-desk-0badcafe-00c0ffee.json";

/// Version n: a header naming n and its length, then a body whose length varies with n, so a
/// file mixing two versions or cut short cannot pass as either.
function version(n: number): string {
  const body = 64 * 1024 + (n % 7) * 9973;
  return `{"n":${n},"len":${body},"pad":"${String.fromCharCode(97 + (n % 26)).repeat(body)}"}`;
}

// The page builds the same versions as version() above; a script cannot be passed in as text,
// the page's security policy refuses eval.
const WRITE_FOR_EVER = `
  const name = arguments[0];
  // In three pieces; the padding recurs, so some writes stage it and others name it only.
  const version = (n) => {
    const body = 64 * 1024 + (n % 7) * 9973;
    return ['{"n":' + n + ',"len":' + body + ',"pad":"', String.fromCharCode(97 + (n % 26)).repeat(body), '"}'];
  };
  window.__writes = 0;
  void (async () => {
    for (let n = 1; ; n++) {
      const outcome = await window.__lumenoTest.libraryWrite(name, version(n));
      if (!outcome.ok) throw new Error("library write refused: " + outcome.code);
      window.__writes = n;
    }
  })();
  return true;`;

type Verdict = "whole" | "absent" | "empty" | "torn";

function check(file: string): Verdict {
  let text: string;
  try {
    text = readFileSync(file, "utf8");
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return "absent";
    throw error;
  }
  if (text.length === 0) return "empty";
  const n = /^\{"n":(\d+),/.exec(text)?.[1];
  return n !== undefined && text === version(Number(n)) ? "whole" : "torn";
}

/// The application the driver launched: the driver's child running LUMENO_APP.
function appProcess(driverPid: number, binary: string): number | undefined {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === driverPid && readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0] === binary) return Number(entry);
    } catch (error) {
      // The process ended between the listing and the read.
      if ((error as NodeJS.ErrnoException).code !== "ENOENT") throw error;
    }
  }
  return undefined;
}

async function main(): Promise<void> {
  const runs = Number(process.argv[2] ?? 300);
  const binary = appBinary();
  const desktop = await startDesktop({ keyring: true });
  const file = join(desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop", NAME);
  const tally: Record<Verdict, number> = { whole: 0, absent: 0, empty: 0, torn: 0 };
  let writesBeforeKill = 0;
  try {
    const driver = await Driver.start(desktop);
    for (let run = 0; run < runs; run++) {
      const session = await driver.session(binary);
      await session.waitForReady();
      const pid = await waitFor("the application's process", async () => appProcess(driver.process.pid, binary), 10_000, 50);
      await session.execute(WRITE_FOR_EVER, [NAME]);
      // Once the first write of this run has landed the loop is in full flow; the kill then
      // comes at a random point of the writes that follow.
      await waitFor("the first write", async () => ((await session.execute<number>("return window.__writes;")) > 0 ? true : undefined), 10_000, 20);
      await sleep(Math.floor(Math.random() * 200));
      writesBeforeKill += await session.execute<number>("return window.__writes;");
      process.kill(pid, "SIGKILL");
      await waitFor("the killed application to go", async () => (alive(pid) ? undefined : true), 10_000, 20);
      await session.delete().catch((error: unknown) => {
        // The session's browser is gone; the driver may say so, which is expected here.
        if (!(error instanceof WebDriverError)) throw error;
      });
      tally[check(file)]++;
    }
  } finally {
    await stopEverything();
    await desktop.stop();
  }
  console.log(
    `kills: ${runs}  whole: ${tally.whole}  absent: ${tally.absent}  empty: ${tally.empty}  torn: ${tally.torn}  ` +
      `writes seen before the kills: ${writesBeforeKill}`,
  );
}

await main();
