/// The run command's start of the stand-in (`scripts/desk-service.sh`): it goes on only once the
/// stand-in it started says it listens, with the control surface closed, and it refuses, naming
/// the port, when another process already holds that port. The stand-in runs from a bundle made
/// again only when a source it was made from changed.

import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { type Server, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const REPO = resolve(import.meta.dirname, "../../..");

interface Started {
  readonly status: number;
  /// The stand-in's process group, when one was left running.
  readonly pid: number | null;
  readonly output: string;
}

/// Runs the start as the run command does, its output (the stand-in's too) kept in a file.
function startAsTheRunCommand(port: number, folder: string): Promise<Started> {
  const log = join(folder, "output.log");
  const script = 'source scripts/desk-service.sh; start_desk_service >"$LOG" 2>&1; echo "$? ${desk_service_pid:-}"';
  const child = spawn("bash", ["-c", script], {
    cwd: REPO,
    env: { ...process.env, LOG: log, DESK_SERVICE_PORT: String(port), DESK_SERVICE_STATE: join(folder, "state.json"), DESK_SERVICE_CONTROL: "" },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let stdout = "";
  child.stdout.on("data", (chunk: Buffer) => (stdout += chunk.toString("utf8")));
  return new Promise((done, fail) => {
    child.on("error", fail);
    child.on("close", () => {
      const [status, pid] = stdout.trim().split(" ");
      done({ status: Number(status), pid: pid === undefined || pid === "" ? null : Number(pid), output: readFileSync(log, "utf8") });
    });
  });
}

function groupAlive(pid: number): boolean {
  try {
    process.kill(-pid, 0);
    return true;
  } catch {
    return false;
  }
}

function listenOn(port: number): Promise<Server> {
  return new Promise((done, fail) => {
    const server = createServer((socket) => socket.end("HTTP/1.1 200 OK\r\ncontent-length: 0\r\n\r\n"));
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => done(server));
  });
}

async function freePort(): Promise<number> {
  const server = await listenOn(0);
  const { port } = server.address() as { port: number };
  await new Promise((done) => server.close(done));
  return port;
}

describe("starting the stand-in for the run command", () => {
  let folder: string;
  let started: number | null = null;
  let holder: Server | null = null;

  beforeEach(() => {
    folder = mkdtempSync(join(tmpdir(), "desk-run-"));
  });
  afterEach(async () => {
    if (started !== null && groupAlive(started)) {
      process.kill(-started, "SIGTERM");
      const pid = started;
      await vi.waitFor(() => expect(groupAlive(pid)).toBe(false), { timeout: 10_000, interval: 50 });
    }
    started = null;
    if (holder !== null) await new Promise((done) => holder?.close(done));
    holder = null;
    rmSync(folder, { recursive: true, force: true });
  });

  // The first start may build the stand-in's bundle, on a loaded machine.
  it("goes on once its own stand-in listens, with the control surface closed", { timeout: 120_000 }, async () => {
    const port = await freePort();
    const run = await startAsTheRunCommand(port, folder);
    started = run.pid;
    expect(run.status, run.output).toBe(0);
    expect(run.pid).not.toBeNull();
    const account = await fetch(`http://127.0.0.1:${port}/api/v1/desk/account/`, { headers: { "x-lumeno-client": "native" } });
    expect(account.status).toBe(401);
    expect((await fetch(`http://127.0.0.1:${port}/__control/drafts`)).status).toBe(404);
  });

  it("refuses, naming the port, when another process holds it, and leaves nothing running", { timeout: 120_000 }, async () => {
    const port = await freePort();
    holder = await listenOn(port);
    const run = await startAsTheRunCommand(port, folder);
    started = run.pid;
    expect(run.status).not.toBe(0);
    expect(run.output).toMatch(new RegExp(`port ${port} is (already )?(in use|held)`));
    if (run.pid !== null) await vi.waitFor(() => expect(groupAlive(run.pid as number)).toBe(false), { timeout: 10_000, interval: 50 });
    expect(holder.listening).toBe(true);
  });

  it("refuses when the stand-in cannot read its state file, and says why", { timeout: 120_000 }, async () => {
    writeFileSync(join(folder, "state.json"), "{ not a desk state");
    const run = await startAsTheRunCommand(await freePort(), folder);
    started = run.pid;
    expect(run.status).not.toBe(0);
    expect(run.output).toMatch(/state file is not JSON/);
    expect(run.output).toMatch(/did not start/);
    expect(readFileSync(join(folder, "state.json"), "utf8")).toBe("{ not a desk state");
  });
});

describe("the stand-in's bundle", () => {
  let folder: string;

  beforeEach(() => {
    // Inside the repository, where the bundle's packages are found.
    mkdirSync(join(REPO, "build"), { recursive: true });
    folder = mkdtempSync(join(REPO, "build", "desk-bundle-"));
  });
  afterEach(() => rmSync(folder, { recursive: true, force: true }));

  const bundle = () => execFileSync(process.execPath, ["dev/desk-service/bundle.mjs", folder], { cwd: REPO, encoding: "utf8" }).trim();
  const identity = (path: string) => `${statSync(path).ino}:${statSync(path).mtimeMs}`;

  it("is made once from the stand-in's and the contract's sources, and made again when one changes", { timeout: 120_000 }, () => {
    const path = bundle();
    expect(path).toBe(join(folder, "main.mjs"));
    const recorded = JSON.parse(readFileSync(join(folder, "inputs.json"), "utf8")) as { files: Record<string, string> };
    expect(Object.keys(recorded.files)).toEqual(
      expect.arrayContaining(["dev/desk-service/src/main.ts", "interface/src/contract/index.ts", "package-lock.json"]),
    );
    expect(Object.keys(recorded.files).filter((f) => f.includes("node_modules"))).toEqual([]);

    const made = identity(path);
    expect(bundle()).toBe(path);
    expect(identity(path)).toBe(made);

    // A source whose content no longer matches what the bundle was made from.
    recorded.files["dev/desk-service/src/main.ts"] = "0".repeat(64);
    writeFileSync(join(folder, "inputs.json"), JSON.stringify(recorded));
    expect(bundle()).toBe(path);
    expect(identity(path)).not.toBe(made);
  });
});
