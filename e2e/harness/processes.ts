/// Child processes of a journey: each started in its own process group, so stopping it by its
/// process id also stops what it started (the driver's application, a bus's helpers), and each
/// recorded, so a failed journey still leaves nothing behind.
import { spawn, type ChildProcess, type SpawnOptions } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
}

const everyStarted = new Set<Started>();

export class Started {
  readonly pid: number;
  readonly exited: Promise<Exit>;
  private stdoutText = "";
  private stderrText = "";
  private exit: Exit | null = null;

  constructor(
    readonly name: string,
    readonly child: ChildProcess,
  ) {
    if (child.pid === undefined) {
      // The spawn failure itself arrives as an "error" event; the throw below reports it.
      child.once("error", () => undefined);
      throw new Error(`${name} did not start (is ${child.spawnfile} installed?)`);
    }
    this.pid = child.pid;
    child.stdout?.on("data", (chunk: Buffer) => (this.stdoutText += chunk.toString()));
    child.stderr?.on("data", (chunk: Buffer) => (this.stderrText += chunk.toString()));
    this.exited = new Promise((resolve) => {
      child.once("exit", (code, signal) => {
        this.exit = { code, signal };
        resolve(this.exit);
      });
    });
  }

  get stdout(): string {
    return this.stdoutText;
  }
  get stderr(): string {
    return this.stderrText;
  }
  get running(): boolean {
    return this.exit === null;
  }
  /// How the process ended, or null while it runs.
  get exitStatus(): Exit | null {
    return this.exit;
  }

  /// Waits for the exit, failing when it does not come within `ms`.
  async exitWithin(ms: number): Promise<Exit> {
    return withTimeout(this.exited, ms, `${this.name} (pid ${this.pid}) still running after ${ms} ms`);
  }

  /// Stops the whole process group: politely, then for good. Members may outlive the leader
  /// (a web view's helper processes winding down after the application has exited), so the
  /// group is ended and waited for even when the leader is already gone.
  async stop(graceMs = 5_000): Promise<void> {
    if (this.running) {
      signalGroup(this.pid, "SIGTERM");
      const done = await Promise.race([this.exited, sleep(graceMs).then(() => null)]);
      if (done === null) signalGroup(this.pid, "SIGKILL");
      await this.exited;
    }
    if (groupMembers(this.pid).length > 0) {
      signalGroup(this.pid, "SIGKILL");
      await waitFor(`the rest of ${this.name}'s process group`, async () => (groupMembers(this.pid).length === 0 ? true : undefined), 10_000, 50);
    }
    everyStarted.delete(this);
  }
}

/// The live (not zombie) processes of a process group.
export function groupMembers(pgid: number): number[] {
  const members: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readProcFile(Number(entry), "stat");
    if (stat === null) continue;
    // Fields after the command name (which may hold spaces): state, ppid, pgrp, ...
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (fields[0] !== "Z" && Number(fields[2]) === pgid) members.push(Number(entry));
  }
  return members;
}

function signalGroup(pgid: number, signal: NodeJS.Signals): void {
  try {
    process.kill(-pgid, signal);
  } catch (error) {
    // ESRCH: the group is already empty, which is the state we want.
    if ((error as NodeJS.ErrnoException).code !== "ESRCH") throw error;
  }
}

const ENDING_SIGNALS = ["SIGINT", "SIGTERM", "SIGHUP"] as const;
let endingHooked = false;

/// Each recorded process runs in a group of its own, out of reach of a signal that stops this
/// run (an interrupted bench, a cancelled journey run) and of this run's exit: left alone, a
/// window, its web view and its display would go on working on a machine that measures or tests
/// next. The first start has every recorded group killed on the way out, whichever way that is.
function endEverythingWithThisRun(): void {
  if (endingHooked) return;
  endingHooked = true;
  const killAll = () => {
    for (const started of everyStarted) signalGroup(started.pid, "SIGKILL");
  };
  process.once("exit", killAll);
  for (const signal of ENDING_SIGNALS) {
    process.once(signal, () => {
      killAll();
      // The signal's own ending, now that this handler is gone, unless another handler (a test
      // runner's) has taken the signal over.
      if (process.listenerCount(signal) === 0) process.kill(process.pid, signal);
    });
  }
}

/// Starts `command` in a process group of its own and records it for `stopEverything`.
export function start(name: string, command: string, args: string[], options: SpawnOptions = {}): Started {
  endEverythingWithThisRun();
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options, detached: true });
  const started = new Started(name, child);
  // Kept after the leader exits: members of its group may still run.
  everyStarted.add(started);
  return started;
}

/// What every recorded process has written on standard error, the last `tail` characters of
/// each, oldest first: a failed journey's only account of why a program it could not see ended
/// (the driver's output carries the application's and its web processes').
export function outputOfEverything(tail = 6_000): string {
  const parts: string[] = [];
  for (const started of everyStarted) {
    const text = started.stderr;
    if (text.trim() === "") continue;
    const ended = started.exitStatus === null ? "running" : `ended ${started.exitStatus.code ?? started.exitStatus.signal}`;
    const shown = text.length > tail ? `…${text.slice(-tail)}` : text;
    parts.push(`--- ${started.name} (pid ${started.pid}, ${ended}) ---\n${shown.trimEnd()}`);
  }
  return parts.join("\n");
}

/// Stops every recorded process, newest first (an application before its driver, a driver
/// before the display).
export async function stopEverything(): Promise<void> {
  for (const started of [...everyStarted].reverse()) await started.stop();
}

/// Whether a process with this id still runs. A zombie (ended, not yet reaped by its parent)
/// counts as ended.
export function alive(pid: number): boolean {
  const stat = readProcFile(pid, "stat");
  return stat !== null && stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
}

/// A file of a process's /proc folder, or null when the process has gone: the file is missing
/// (ENOENT) or the process is ending as it is read (ESRCH).
export function readProcFile(pid: number, name: string): string | null {
  try {
    return readFileSync(`/proc/${pid}/${name}`, "utf8");
  } catch (error) {
    const code = (error as NodeJS.ErrnoException).code;
    if (code === "ENOENT" || code === "ESRCH") return null;
    throw error;
  }
}

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function withTimeout<T>(promise: Promise<T>, ms: number, message: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/// An error after which no later attempt can succeed (what was polled is gone for good, such as
/// a window's ended driver session): a wait stops at it instead of polling out its time and
/// then reporting only the last, least telling, error.
export interface FinalError extends Error {
  readonly final: boolean;
}

function isFinal(error: unknown): error is FinalError {
  return error instanceof Error && (error as Partial<FinalError>).final === true;
}

/// Polls `probe` until it gives a value other than undefined, failing after `ms`, or at once
/// when the probe fails with a final error.
export async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, ms = 30_000, everyMs = 200): Promise<T> {
  const until = Date.now() + ms;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (error) {
      if (isFinal(error)) throw new Error(`gave up waiting for ${what}: ${error.message}`, { cause: error });
      lastError = error;
    }
    if (Date.now() > until) {
      throw new Error(`timed out waiting for ${what}`, { cause: lastError });
    }
    await sleep(everyMs);
  }
}
