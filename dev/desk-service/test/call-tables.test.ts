/// Every row of the contract's call tables, answered by the stand-in: a request the contract
/// accepts gets the row's status and a reply its record accepts; the same body with one key too
/// many is refused with the error envelope; no token is refused with 401.

import { beforeEach, describe, expect, it } from "vitest";
import {
  DESK_CALLS,
  DRAFT_ENDPOINTS,
  type DeskCall,
  ErrorEnvelope,
  TOOL_RESULT_RECORDS,
  ToolRunResult,
  fillPathTemplate,
  filenameFromContentDisposition,
  textToDoc,
} from "../src/contract";
import { type Harness, useHarness } from "./harness";

type Params = Record<string, string | number>;

interface RowCase {
  /// Path placeholders, and whatever the row needs in place first.
  readonly setup?: (h: Harness, ids: SeedIds) => Promise<Params>;
  readonly params?: (ids: SeedIds) => Params;
  readonly body?: (ids: SeedIds, h: Harness) => unknown;
}

interface SeedIds {
  poem: number;
  poemRev: number;
  loosePoem: number;
  story: number;
  book: number;
  version: number;
  link: number;
  comment: number;
}

function seedIds(h: Harness): SeedIds {
  const drafts = [...h.service.control.state.drafts.values()];
  const poem = drafts.find((d) => d.kind === "poem" && d.shareLinks.length > 0);
  const loose = drafts.find((d) => d.kind === "poem" && d.projectId === null);
  const story = drafts.find((d) => d.kind === "story");
  const book = [...h.service.control.state.projects.values()][0];
  if (poem === undefined || loose === undefined || story === undefined || book === undefined) throw new Error("seed changed");
  const link = poem.shareLinks[0];
  return {
    poem: poem.id,
    poemRev: poem.rev,
    loosePoem: loose.id,
    story: story.id,
    book: book.id,
    version: poem.versions[0]?.id ?? 0,
    link: link?.id ?? 0,
    comment: link?.comments[0]?.id ?? 0,
  };
}

const doc = (text: string) => textToDoc(text, "poem");

async function ok(h: Harness, method: string, path: string, body?: unknown): Promise<unknown> {
  const sent = await h.send(method, path, { body });
  if (sent.status >= 300) throw new Error(`${method} ${path} -> ${sent.status} ${sent.text}`);
  return sent.json;
}

async function runRater(h: Harness, draftId: number, runId: string): Promise<{ shortId: string }> {
  const draft = h.service.control.draft(draftId);
  const reply = (await ok(h, "POST", `/api/v1/desk/drafts/${draftId}/tools/poem-rater/`, {
    runId,
    baseRev: draft?.rev,
    input: {},
  })) as { result: { shortId: string } };
  return reply.result;
}

const poemParams = (ids: SeedIds): Params => ({ id: ids.poem });
const bookParams = (ids: SeedIds): Params => ({ id: ids.book });
const commentParams = (ids: SeedIds): Params => ({ id: ids.poem, linkId: ids.link, commentId: ids.comment });

const CASES: Record<string, RowCase> = {
  list: {},
  create: { body: () => ({ clientId: "client-0001", kind: "poem", title: "New", contentJson: doc("a new line") }) },
  load: { params: poemParams },
  save: { params: poemParams, body: (ids) => ({ opId: "op-0000001", baseRev: ids.poemRev, contentJson: doc("changed") }) },
  resolve: { params: poemParams, body: () => ({ choice: "keep_mine", opId: "op-0000002", contentJson: doc("mine") }) },
  archive: { params: poemParams, body: () => ({ archived: true }) },
  versions: { params: poemParams },
  version: { params: (ids) => ({ id: ids.poem, versionId: ids.version }) },
  runTool: {
    params: (ids) => ({ id: ids.poem, toolKey: "poem-rater" }),
    body: (ids) => ({ runId: "run-0000001", baseRev: ids.poemRev, input: {} }),
  },
  getWorkshopTranscript: { params: poemParams },
  clearWorkshop: { params: poemParams },
  getRuns: {
    setup: async (h, ids) => {
      await runRater(h, ids.poem, "run-0000002");
      return { id: ids.poem };
    },
  },
  getRun: {
    setup: async (h, ids) => ({ id: ids.poem, shortId: (await runRater(h, ids.poem, "run-0000003")).shortId }),
  },
  getAudioPlayback: {
    setup: async (h, ids) => {
      await ok(h, "POST", `/api/v1/desk/drafts/${ids.poem}/tools/read-aloud/`, { runId: "run-0000004", baseRev: ids.poemRev });
      return { id: ids.poem };
    },
  },
  setScansion: { params: poemParams, body: () => ({ word: "heron", syllables: 2 }) },
  setForm: { params: poemParams, body: () => ({ formSlug: "villanelle" }) },
  getScaffolds: {},
  lookupRhymes: { body: () => ({ word: "stone" }) },
  getCraftCollections: {},
  getCraftDevice: { params: () => ({ slug: "internal-rhyme" }) },
  pinVersion: { params: poemParams, body: () => ({ label: "Keep this" }) },
  restoreVersion: { params: (ids) => ({ id: ids.poem, versionId: ids.version }), body: () => ({}) },
  getAccount: {},
  setPreferences: { body: () => ({ paper: "dark" }) },
  listProjects: {},
  createProject: { body: () => ({ kind: "story", title: "Novel", withFirstChapter: true }) },
  getProject: { params: bookParams },
  updateProject: { params: bookParams, body: () => ({ title: "Harbour" }) },
  archiveProject: { params: bookParams, body: () => ({ archived: true }) },
  deleteProject: { params: bookParams },
  restoreProject: {
    setup: async (h, ids) => {
      await ok(h, "DELETE", `/api/v1/desk/projects/${ids.book}/`);
      return { id: ids.book };
    },
  },
  purgeProject: {
    setup: async (h, ids) => {
      await ok(h, "DELETE", `/api/v1/desk/projects/${ids.book}/`);
      return { id: ids.book };
    },
  },
  createPiece: { params: bookParams, body: () => ({ title: "Third" }) },
  reorderPieces: {
    params: bookParams,
    body: (ids, h) => ({
      orderedDraftIds: h.service.control
        .drafts()
        .filter((d) => d.projectId === ids.book)
        .map((d) => d.id)
        .reverse(),
    }),
  },
  movePiece: { params: (ids) => ({ id: ids.loosePoem }), body: (ids) => ({ projectId: ids.book }) },
  deleteDraft: { params: poemParams },
  listTrash: {},
  restoreDraft: {
    setup: async (h, ids) => {
      await ok(h, "DELETE", `/api/v1/desk/drafts/${ids.loosePoem}/`);
      return { id: ids.loosePoem };
    },
  },
  purgeDraft: {
    setup: async (h, ids) => {
      await ok(h, "DELETE", `/api/v1/desk/drafts/${ids.loosePoem}/`);
      return { id: ids.loosePoem, rev: h.service.control.draft(ids.loosePoem)?.rev ?? -1 };
    },
  },
  createShareLink: { params: poemParams, body: () => ({ allowComments: true, expiresInDays: 30 }) },
  listShareLinks: { params: poemParams },
  revokeShareLink: { params: (ids) => ({ id: ids.poem, linkId: ids.link }) },
  listShareComments: { params: (ids) => ({ id: ids.poem, linkId: ids.link }) },
  moderateComment: { params: commentParams, body: () => ({ hidden: true }) },
  reportShareComment: { params: commentParams, body: () => ({ reason: "spam" }) },
  blockShareComment: { params: commentParams, body: () => ({ blocked: true }) },
  getProgress: {},
  setGoal: { body: () => ({ unit: "words", cadence: "weekly", target: 2000, daysOff: [0] }) },
  archiveGoal: {
    setup: async (h) => {
      await ok(h, "PUT", "/api/v1/desk/goal/", { unit: "lines", cadence: "weekly", target: 50 });
      return {};
    },
  },
  setTimeZone: { body: () => ({ timeZone: "Europe/London" }) },
  getArcOverview: {},
  requestArc: {
    body: () => ({}),
    setup: async (h, ids) => {
      await runRater(h, ids.poem, "run-0000005");
      await runRater(h, ids.loosePoem, "run-0000006");
      return {};
    },
  },
  getArcReport: {
    setup: async (h, ids) => {
      await runRater(h, ids.poem, "run-0000007");
      await runRater(h, ids.loosePoem, "run-0000008");
      const reply = (await ok(h, "POST", "/api/v1/desk/arc/", {})) as { report: { id: number } };
      return { id: reply.report.id };
    },
  },
  exportDraft: { params: (ids) => ({ id: ids.poem, format: "docx" }) },
  exportProject: { params: (ids) => ({ id: ids.book, format: "pdf" }) },
};

const ROWS: [string, DeskCall][] = [...Object.entries(DRAFT_ENDPOINTS), ...Object.entries(DESK_CALLS)];

describe("call tables", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  async function prepare(name: string): Promise<{ call: DeskCall; path: string; body: unknown }> {
    const h = harness();
    const row = CASES[name];
    if (row === undefined) throw new Error(`no case for call ${name}`);
    const call = ROWS.find(([n]) => n === name)?.[1] as DeskCall;
    const ids = seedIds(h);
    let params = row.params?.(ids) ?? {};
    if (row.setup !== undefined) params = { ...params, ...(await row.setup(h, ids)) };
    return { call, path: fillPathTemplate(call.path, params), body: row.body?.(ids, h) };
  }

  it("has a case for every row", () => {
    expect(ROWS.map(([name]) => name).filter((name) => CASES[name] === undefined)).toEqual([]);
  });

  it.each(ROWS.map(([name]) => name))("%s answers a valid request with its reply record", async (name) => {
    const { call, path, body } = await prepare(name);
    const sent = await harness().send(call.method, path, { body });
    expect(call.statuses, sent.text).toContain(sent.status);
    if (call.reply === null) {
      expect(sent.headers.get("content-type")).toMatch(/^application\/(pdf|vnd\.openxmlformats)/);
      expect(filenameFromContentDisposition(sent.headers.get("content-disposition"))).toMatch(/\.(docx|pdf)$/);
      return;
    }
    const parsed = call.reply.safeParse(sent.json);
    expect(parsed.success, JSON.stringify(parsed.error?.issues)).toBe(true);
  });

  it.each(ROWS.filter(([, call]) => call.request !== null).map(([name]) => name))(
    "%s refuses a body with an unknown key",
    async (name) => {
      const { call, path, body } = await prepare(name);
      const sent = await harness().send(call.method, path, { body: { ...(body as object), unexpected: 1 } });
      expect(sent.status).toBe(400);
      expect(ErrorEnvelope.parse(sent.json).error).toMatchObject({ code: "invalid_request", field: "unexpected" });
    },
  );

  it.each(ROWS.map(([name]) => name))("%s refuses a request without a token", async (name) => {
    const { call, path, body } = await prepare(name);
    const sent = await harness().send(call.method, path, { body, token: null });
    expect(sent.status).toBe(401);
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe("unauthorized");
  });
});

describe("tool runs", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const TOOLS: [string, "poem" | "story", unknown][] = [
    ["passage-feedback", "poem", { selectionText: "The river keeps its counsel, the heron" }],
    ["report", "poem", { reportKey: "echoes" }],
    ["report", "story", { reportKey: "dialogue-tags" }],
    ["report", "story", { reportKey: "meter-wobble" }],
    ["poem-rater", "poem", { confirmNotPoem: true }],
    ["poem-checker", "poem", {}],
    ["poem-analyzer", "poem", {}],
    ["story-rater", "story", { premise: "A daughter inherits a lamp." }],
    ["story-checker", "story", {}],
    ["story-analyzer", "story", {}],
    ["read-aloud", "story", {}],
    ["analyze", "poem", {}],
  ];

  it.each(TOOLS)("%s on a %s gives a result its tool's record accepts", async (tool, kind, input) => {
    const h = harness();
    const draft = h.service.control.drafts().find((d) => d.kind === kind);
    const sent = await h.send("POST", `/api/v1/desk/drafts/${draft?.id}/tools/${tool}/`, {
      body: { runId: "run-tool-0001", baseRev: draft?.rev, input },
    });
    expect(sent.status, sent.text).toBe(200);
    const reply = ToolRunResult.parse(sent.json);
    if (reply.outcome !== "ran") throw new Error("expected a run");
    expect(reply.runId).toBe("run-tool-0001");
    const record = TOOL_RESULT_RECORDS[tool as keyof typeof TOOL_RESULT_RECORDS];
    const result = record.safeParse(reply.result);
    expect(result.success, JSON.stringify(result.error?.issues)).toBe(true);
  });

  it("answers a repeated run id from the first run, and a stale base revision with the service's copy", async () => {
    const h = harness();
    const poem = h.service.control.drafts().find((d) => d.kind === "poem");
    const path = `/api/v1/desk/drafts/${poem?.id}/tools/poem-rater/`;
    const first = ToolRunResult.parse((await h.send("POST", path, { body: { runId: "run-again-01", baseRev: poem?.rev } })).json);
    const again = ToolRunResult.parse((await h.send("POST", path, { body: { runId: "run-again-01", baseRev: poem?.rev } })).json);
    expect(first).toMatchObject({ outcome: "ran", cached: false });
    expect(again).toMatchObject({ outcome: "ran", cached: true });
    if (first.outcome === "ran" && again.outcome === "ran") expect(again.result).toEqual(first.result);

    h.service.control.editDraft(poem?.id ?? 0, { text: "words from elsewhere" });
    const stale = await h.send("POST", path, { body: { runId: "run-stale-01", baseRev: poem?.rev } });
    expect(stale.status).toBe(409);
    expect(ToolRunResult.parse(stale.json)).toMatchObject({ outcome: "stale", server: { body: "words from elsewhere" } });
  });

  it.each([
    ["arc", "poem", {}, 404, "not_found"],
    ["story-rater", "poem", {}, 422, "unsupported_kind"],
    ["report", "story", { reportKey: "benchmark" }, 422, "unsupported_kind"],
    ["passage-feedback", "poem", { selectionText: "too short" }, 400, "invalid_request"],
    ["analyze", "poem", { lines: 3 }, 400, "invalid_request"],
  ] as const)("%s on a %s with %j is refused %i %s", async (tool, kind, input, status, code) => {
    const h = harness();
    const draft = h.service.control.drafts().find((d) => d.kind === kind);
    const sent = await h.send("POST", `/api/v1/desk/drafts/${draft?.id}/tools/${tool}/`, {
      body: { runId: "run-refused-1", baseRev: draft?.rev, input },
    });
    expect(sent.status).toBe(status);
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe(code);
  });
});
