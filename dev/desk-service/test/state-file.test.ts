/// The stand-in as the run command starts it: its state in a file that outlives the process,
/// the demo account seeded only into a new file, and ids never handed out twice.

import { lstatSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CreateDraftReply, CreateProjectReply, DocumentReply, DraftList, textToDoc } from "../src/contract";
import { DEMO_ACCOUNT } from "../src/settings";
import { type DeskService, type DeskServiceOptions, startDeskService } from "../src/service";
import { StateFileError, defaultStatePath, stateFromText, stateToText, writeStateFile } from "../src/state-file";
import { sessionUser } from "../src/state";
import { sendControl } from "./harness";

const D = "/api/v1/desk/";

async function send(desk: DeskService, token: string, method: string, path: string, body?: unknown) {
  const res = await fetch(`${desk.url}${path}`, {
    method,
    headers: { authorization: `Bearer ${token}`, "content-type": "application/json", "x-lumeno-client": "native" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, json: (await res.json()) as unknown };
}

async function signIn(desk: DeskService): Promise<string> {
  return ((await sendControl(desk.url, "POST", "sessions", { email: DEMO_ACCOUNT.email })).json as { token: string }).token;
}

async function createPoem(desk: DeskService, token: string, clientId: string, text: string) {
  const sent = await send(desk, token, "POST", `${D}drafts/`, { clientId, kind: "poem", title: text, contentJson: textToDoc(text, "poem") });
  return CreateDraftReply.parse(sent.json).document;
}

/// Trash, then destroy: the service keeps the id's record only in its purged list.
async function destroy(desk: DeskService, token: string, draft: { id: number; rev: number }) {
  expect((await send(desk, token, "DELETE", `${D}drafts/${draft.id}/`)).status).toBe(200);
  expect((await send(desk, token, "DELETE", `${D}drafts/${draft.id}/purge/?expectedRev=${draft.rev}`)).status).toBe(200);
}

async function createBook(desk: DeskService, token: string, title: string) {
  const sent = await send(desk, token, "POST", `${D}projects/`, { kind: "poem_collection", title });
  return CreateProjectReply.parse(sent.json).project;
}

describe("state kept in a file", () => {
  let folder: string;
  let file: string;
  const running: DeskService[] = [];

  const start = async (clock?: () => number) => {
    const options: DeskServiceOptions = { port: 0, stateFile: file, httpControl: true };
    const desk = await startDeskService(clock === undefined ? options : { ...options, clock });
    running.push(desk);
    return desk;
  };
  const stop = async (desk: DeskService) => {
    running.splice(running.indexOf(desk), 1);
    await desk.close();
  };

  beforeEach(() => {
    folder = mkdtempSync(join(tmpdir(), "desk-state-"));
    file = join(folder, "nested", "state.json");
  });
  afterEach(async () => {
    for (const desk of running.splice(0)) await desk.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it("shows the same library, session and words after a restart, without seeding the demo again", async () => {
    const first = await start();
    const token = await signIn(first);
    const seeded = DraftList.parse((await send(first, token, "GET", `${D}drafts/`)).json).documents;
    const poem = await createPoem(first, token, "client-poem-1", "the river keeps its counsel");
    const purged = seeded[0];
    if (purged === undefined) throw new Error("seed changed");
    await destroy(first, token, purged);
    // A run on a draft with no version yet is kept too (it read no version).
    const analysed = await send(first, token, "POST", `${D}drafts/${poem.id}/tools/analyze/`, { runId: "run-analyse-01", baseRev: poem.rev, input: {} });
    expect(analysed.status).toBe(200);
    await stop(first);

    const second = await start();
    const listed = DraftList.parse((await send(second, token, "GET", `${D}drafts/`)).json).documents;
    expect(listed.map((d) => d.id).sort()).toEqual([...seeded.slice(1).map((d) => d.id), poem.id].sort());
    const loaded = DocumentReply.parse((await send(second, token, "GET", `${D}drafts/${poem.id}/`)).json).document;
    expect(loaded).toMatchObject({ body: "the river keeps its counsel", rev: poem.rev });
    // A resent create is still recognised as the same draft.
    const again = await send(second, token, "POST", `${D}drafts/`, { clientId: "client-poem-1", kind: "poem" });
    expect(CreateDraftReply.parse(again.json)).toMatchObject({ created: false, document: { id: poem.id } });
    const rerun = await send(second, token, "POST", `${D}drafts/${poem.id}/tools/analyze/`, { runId: "run-analyse-01", baseRev: poem.rev, input: {} });
    expect(rerun.json).toMatchObject({ outcome: "ran", cached: true });

    // A session kept across the restart still ends when the service ends it.
    await sendControl(second.url, "DELETE", "sessions", { email: DEMO_ACCOUNT.email });
    expect((await send(second, token, "GET", `${D}drafts/`)).status).toBe(401);
  });

  it("never hands out a draft or book id twice, across restarts and a fresh file", async () => {
    let now = Date.UTC(2026, 5, 1);
    const clock = () => now;
    const seen = { drafts: new Set<number>(), books: new Set<number>() };
    const remember = (kind: keyof typeof seen, id: number) => {
      expect(seen[kind].has(id), `${kind} id ${id} handed out twice`).toBe(false);
      seen[kind].add(id);
    };

    for (const round of ["first", "restart", "fresh file"]) {
      if (round === "fresh file") rmSync(file);
      now += 60_000;
      const desk = await start(clock);
      const token = await signIn(desk);
      if (round !== "restart") {
        const listed = DraftList.parse((await send(desk, token, "GET", `${D}drafts/`)).json).documents;
        for (const d of listed) remember("drafts", d.id);
      }
      const poem = await createPoem(desk, token, `client-${round.replace(" ", "-")}`, `a poem of the ${round} run`);
      remember("drafts", poem.id);
      remember("books", (await createBook(desk, token, `Book of the ${round} run`)).id);
      await destroy(desk, token, poem);
      await stop(desk);
    }
  });

  it("writes the file whole, private to the writer, with nothing left beside it", async () => {
    const desk = await start();
    const token = await signIn(desk);
    await createPoem(desk, token, "client-poem-2", "salt hours");
    const text = readFileSync(file, "utf8");
    expect(stateFromText(text).drafts.size).toBe(5);
    expect(statSync(file).mode & 0o777).toBe(0o600);
    expect(statSync(join(folder, "nested")).mode & 0o777).toBe(0o700);
    expect(readdirSync(join(folder, "nested"))).toEqual(["state.json"]);
  });

  it.each([
    ["text that is not JSON", "{ not json"],
    ["JSON of another shape", JSON.stringify({ version: 1, drafts: "none" })],
    ["a file of another layout", JSON.stringify({ version: 99 })],
  ])("refuses to start on %s and leaves the file as it was", async (_name, text) => {
    writeFileSync(join(folder, "state.json"), text);
    file = join(folder, "state.json");
    await expect(startDeskService({ port: 0, stateFile: file })).rejects.toBeInstanceOf(StateFileError);
    expect(readFileSync(file, "utf8")).toBe(text);
  });

  it("reads back every record it writes", async () => {
    const desk = await start();
    const token = await signIn(desk);
    await createPoem(desk, token, "client-poem-3", "kitchen window");
    const text = readFileSync(file, "utf8");
    const state = stateFromText(text);
    expect(stateToText(state)).toBe(text);
    expect(text).not.toContain(token);
    expect(sessionUser(state, token)).toBe(DEMO_ACCOUNT.userId);
  });
});

describe("writing the file beside a planted link", () => {
  it("never writes through a link at its temporary name, and still replaces the file", () => {
    const folder = mkdtempSync(join(tmpdir(), "desk-state-link-"));
    try {
      const file = join(folder, "state", "state.json");
      const victim = join(folder, "victim.txt");
      writeFileSync(victim, "the writer's own file");
      mkdirSync(join(folder, "state"));
      // The first temporary name the writer tries is this process's, so a planted link waits there.
      const planted = `${file}.${process.pid}.tmp`;
      symlinkSync(victim, planted);

      writeStateFile(file, "new state");

      expect(readFileSync(victim, "utf8")).toBe("the writer's own file");
      expect(readFileSync(file, "utf8")).toBe("new state");
      expect(lstatSync(file).isSymbolicLink()).toBe(false);
      expect(lstatSync(planted).isSymbolicLink()).toBe(true);
      expect(readdirSync(join(folder, "state")).sort()).toEqual(["state.json", `state.json.${process.pid}.tmp`]);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe("ids in memory", () => {
  it("are not handed out again after a reset to the seed", async () => {
    const desk = await startDeskService({ port: 0 });
    try {
      const token = desk.control.signIn();
      const before = await createPoem(desk, token, "client-before-reset", "before");
      desk.control.reset();
      const after = await createPoem(desk, token, "client-after-reset", "after");
      expect(after.id).toBeGreaterThan(before.id);
    } finally {
      await desk.close();
    }
  });
});

describe("where the file lives", () => {
  it.each([
    [{ XDG_DATA_HOME: "/data" }, "/data/lumeno-desk-service/state.json"],
    [{}, "/home/w/.local/share/lumeno-desk-service/state.json"],
    [{ XDG_DATA_HOME: "relative" }, "/home/w/.local/share/lumeno-desk-service/state.json"],
  ])("with %j it is %s", (env, path) => {
    expect(defaultStatePath(env, "/home/w")).toBe(path);
  });
});
