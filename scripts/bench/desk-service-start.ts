/// How long the stand-in desk service takes to start, the way the run command starts it (its
/// bundle, made first if its sources changed) and straight from its sources through tsx: the
/// milliseconds from the spawn to its listening (the run command opens the window then) and to
/// its first answered request (which waits for the pronouncing dictionary). Prints the median of
/// each over a few starts on a free port with a scratch state file. Asserts nothing.
///
///   npx tsx scripts/bench/desk-service-start.ts [starts]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";

const REPO = resolve(import.meta.dirname, "../..");
const STARTS = Number(process.argv[2] ?? 5);

interface Start {
  readonly readyMs: number;
  readonly firstReplyMs: number;
}

/// Starts the stand-in with `command`, waits for the line it prints once it listens (printed
/// just before its ready signal, which tsx's child process cannot be handed), asks for the rhyme
/// lookup's refusal of an empty request (the first request waits for the dictionary like any
/// other), then stops it.
async function startOnce(command: string, args: string[], scratch: string): Promise<Start> {
  const started = performance.now();
  const child = spawn(command, args, {
    cwd: REPO,
    env: { ...process.env, DESK_SERVICE_PORT: "0", DESK_SERVICE_STATE: join(scratch, "state.json") },
    stdio: ["ignore", "pipe", "inherit"],
    detached: true,
  });
  const url = await new Promise<string>((done, fail) => {
    let text = "";
    child.stdout.on("data", (chunk: Buffer) => {
      text += chunk.toString("utf8");
      const listening = /listening on (http:\/\/\S+)/.exec(text);
      if (listening !== null) done(listening[1] as string);
    });
    child.on("exit", () => fail(new Error("the stand-in ended before it listened")));
  });
  const readyMs = performance.now() - started;
  await fetch(`${url}/api/v1/desk/rhymes/`, { method: "POST", headers: { "x-lumeno-client": "native", "content-type": "application/json" }, body: "{}" });
  const firstReplyMs = performance.now() - started;
  const ended = new Promise((done) => child.on("exit", done));
  process.kill(-(child.pid as number), "SIGTERM");
  await ended;
  return { readyMs, firstReplyMs };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] as number;
}

const bundle = execFileSync(process.execPath, ["dev/desk-service/bundle.mjs", "build/desk-service"], { cwd: REPO, encoding: "utf8" }).trim();
const ways: [string, string, string[]][] = [
  ["bundle (run command)", process.execPath, [bundle]],
  ["tsx on the sources", join(REPO, "node_modules/.bin/tsx"), ["dev/desk-service/src/main.ts"]],
];
console.log("start                  ready ms  first reply ms");
for (const [name, command, args] of ways) {
  const scratch = mkdtempSync(join(tmpdir(), "desk-start-bench-"));
  try {
    const runs: Start[] = [];
    for (let i = 0; i < STARTS; i++) runs.push(await startOnce(command, args, scratch));
    const ready = median(runs.map((r) => r.readyMs));
    const reply = median(runs.map((r) => r.firstReplyMs));
    console.log(`${name.padEnd(22)} ${ready.toFixed(0).padStart(8)}  ${reply.toFixed(0).padStart(14)}`);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}
