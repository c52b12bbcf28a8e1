/// Tool runs and what they leave behind: past runs, read-aloud recordings, syllable
/// corrections and the chosen verse form. Review verdicts are read off the draft's own words;
/// the other tools' results are the contract's samples, so every result passes its record.

import { randomBytes } from "node:crypto";
import {
  DESK_CALLS,
  READ_ALOUD_MAX_CHARS,
  REVIEW_TEXT_BOUNDS,
  REVIEW_TOOL_KEYS,
  type ReviewToolKey,
  RoutedToolKey,
  type SetFormRequest,
  type SetScansionRequest,
  ShortId,
  type TextReportKey,
  ToolCatalogue,
  type ToolRunRequest,
  replySamples,
  reviewTextLength,
  textReportAvailability,
  textReportSamples,
  toolRunRequestFor,
} from "../contract";
import { Refusal, type Reply, invalid, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { recordingPath } from "./craft";
import { scanPoem } from "../scansion";
import { reviewVerdict } from "../verdicts";
import { AUDIO_EXPIRES_IN_SECONDS } from "../settings";
import { type DraftRecord, type RunRecord, addVersion, bodyHash, iso } from "../state";
import { checkBody } from "../validate";
import { serverDocument } from "../views";
import { draftOf } from "./common";

/// Seconds of reading per word, for the recording's length.
const SECONDS_PER_WORD = 0.4;

function isReview(tool: RoutedToolKey): tool is ReviewToolKey {
  return (REVIEW_TOOL_KEYS as readonly string[]).includes(tool);
}

function scoreOf(verdict: unknown): number | null {
  const score = (verdict as { overallScore?: unknown }).overallScore;
  return typeof score === "number" ? score : null;
}

function issueCountOf(verdict: unknown): number | null {
  const v = verdict as Record<string, unknown>;
  const lists = ["grammarIssues", "spellingIssues", "weakLines", "grammar", "weakSentences"];
  if (!lists.some((k) => Array.isArray(v[k]))) return null;
  return lists.reduce((n, k) => n + (Array.isArray(v[k]) ? (v[k] as unknown[]).length : 0), 0);
}

function reviewResult(ctx: RequestContext, draft: DraftRecord, tool: ReviewToolKey, runId: string): RunRecord {
  const { min, max } = REVIEW_TEXT_BOUNDS[tool];
  const length = reviewTextLength(draft.body);
  if (length > max) throw new Refusal(413, "payload_too_large", `at most ${max} characters`);
  if (length < min) throw invalid(`at least ${min} characters`, { field: "body" });
  const preRun = addVersion(ctx.state, draft, "pre_run", ctx.now);
  const shortId = randomBytes(6).toString("base64url");
  const verdict = reviewVerdict(tool, draft.body);
  const result = {
    outcome: "ran",
    runId,
    cached: false,
    result: { tool, verdict, shortId, versionNumber: preRun.versionNumber, permalinkPath: `/r/${shortId}` },
    preRunVersionId: preRun.id,
  };
  return {
    runId,
    tool,
    shortId,
    permalinkPath: `/r/${shortId}`,
    versionId: preRun.id,
    versionNumber: preRun.versionNumber,
    createdAt: ctx.now,
    score: scoreOf(verdict),
    issueCount: issueCountOf(verdict),
    result,
    preRunVersionId: preRun.id,
  };
}

function textReport(draft: DraftRecord, key: TextReportKey): unknown {
  const modelRead = key === "cliched-rhymes" || key === "abstract-concrete" || key === "benchmark";
  if (textReportAvailability(key, draft.kind) === "unsupported_kind") {
    if (modelRead) throw new Refusal(422, "unsupported_kind", `${key} reads poems only`);
    return { report: key, ok: false, error: "wrong-kind", note: "This report does not read this kind of draft." };
  }
  if (draft.body.trim() === "" && !modelRead) {
    return { report: key, ok: false, error: "empty", note: "There is nothing to measure yet." };
  }
  return textReportSamples[key];
}

function simpleResult(ctx: RequestContext, draft: DraftRecord, tool: RoutedToolKey, input: unknown): unknown {
  switch (tool) {
    case "passage-feedback":
      return replySamples.PassageFeedback;
    case "report":
      return textReport(draft, (input as { reportKey: TextReportKey }).reportKey);
    case "read-aloud": {
      if (draft.body.length > READ_ALOUD_MAX_CHARS) {
        throw new Refusal(413, "payload_too_large", `read-aloud reads at most ${READ_ALOUD_MAX_CHARS} characters`);
      }
      const words = draft.body.split(/\s+/).filter((w) => w !== "").length;
      draft.audio = { durationSec: Math.round(words * SECONDS_PER_WORD * 10) / 10, bodyHash: bodyHash(draft.body), renderedAt: ctx.now };
      return { durationSec: draft.audio.durationSec, bodyHash: draft.audio.bodyHash };
    }
    case "analyze":
      return { analysis: scanPoem(draft.body, draft.overrides), formSlug: draft.formSlug, checks: null, overrides: draft.overrides };
    default:
      throw new Error(`no simple result for ${tool}`);
  }
}

function runTool(ctx: RequestContext): Reply {
  const tool = RoutedToolKey.safeParse(ctx.params.toolKey);
  if (!tool.success) throw notFound("tool");
  const body = checkBody(toolRunRequestFor(tool.data), ctx.body) as ToolRunRequest;
  const input = body.input;
  const draft = draftOf(ctx);
  const cached = draft.runs.find((r) => r.runId === body.runId);
  if (cached !== undefined) return json(200, { ...(cached.result as object), cached: true });
  if (!ToolCatalogue[tool.data].kinds.includes(draft.kind)) {
    throw new Refusal(422, "unsupported_kind", `${tool.data} does not read a ${draft.kind}`);
  }
  if (body.baseRev !== draft.rev) return json(409, { outcome: "stale", server: serverDocument(draft) });

  let run: RunRecord;
  if (isReview(tool.data)) {
    run = reviewResult(ctx, draft, tool.data, body.runId);
  } else {
    const result = simpleResult(ctx, draft, tool.data, input);
    const last = draft.versions[draft.versions.length - 1];
    run = {
      runId: body.runId,
      tool: tool.data,
      shortId: null,
      permalinkPath: null,
      versionId: last?.id ?? 0,
      versionNumber: last?.versionNumber ?? 0,
      createdAt: ctx.now,
      score: null,
      issueCount: null,
      result: { outcome: "ran", runId: body.runId, cached: false, result, preRunVersionId: null },
      preRunVersionId: null,
    };
  }
  draft.runs.push(run);
  return json(200, run.result);
}

/// Only reviews and passage notes are past runs the writer can list; a passage note listed
/// without a version it read would fail the record, so such runs are left out.
function listedRuns(draft: DraftRecord): RunRecord[] {
  return draft.runs
    .filter((r) => (r.tool === "passage-feedback" || r.shortId !== null) && r.versionId > 0)
    .slice()
    .reverse();
}

function runSummary(r: RunRecord) {
  return {
    tool: r.tool,
    shortId: r.shortId,
    permalinkPath: r.permalinkPath,
    versionId: r.versionId,
    versionNumber: r.versionNumber,
    createdAt: iso(r.createdAt),
    score: r.score,
    issueCount: r.issueCount,
  };
}

function getRun(ctx: RequestContext): Reply {
  if (!ShortId.safeParse(ctx.params.shortId).success) throw notFound("run");
  const run = draftOf(ctx).runs.find((r) => r.shortId === ctx.params.shortId);
  if (run === undefined) throw notFound("run");
  const verdict = (run.result as { result: object }).result;
  return json(200, { ...verdict, versionId: run.versionId, createdAt: iso(run.createdAt) });
}

/// The reading of the words as they now stand: none once they changed since the last reading
/// (the writer is offered a new one), as the service keeps recordings by the text they read.
function audio(ctx: RequestContext): Reply {
  const draft = draftOf(ctx);
  if (draft.audio === null || draft.audio.bodyHash !== bodyHash(draft.body)) throw notFound("recording");
  return json(200, {
    url: `${ctx.origin}${recordingPath(draft.id, draft.audio.bodyHash)}`,
    expiresInSeconds: AUDIO_EXPIRES_IN_SECONDS,
    durationSec: draft.audio.durationSec,
    bodyHash: draft.audio.bodyHash,
    renderedAt: iso(draft.audio.renderedAt),
  });
}

function setScansion(ctx: RequestContext): Reply {
  const body = ctx.body as SetScansionRequest;
  const draft = draftOf(ctx);
  const word = body.word.trim().toLowerCase();
  if (body.syllables === null) delete draft.overrides[word];
  else draft.overrides[word] = { syllables: body.syllables };
  return json(200, { overrides: draft.overrides });
}

function setForm(ctx: RequestContext): Reply {
  const body = ctx.body as SetFormRequest;
  const draft = draftOf(ctx);
  draft.formSlug = body.formSlug;
  draft.updatedAt = ctx.now;
  return json(200, { formSlug: draft.formSlug });
}

export const toolRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.runTool, runTool),
  fromCall(DESK_CALLS.getRuns, (ctx) => json(200, { runs: listedRuns(draftOf(ctx)).map(runSummary) })),
  fromCall(DESK_CALLS.getRun, getRun),
  fromCall(DESK_CALLS.getAudioPlayback, audio),
  fromCall(DESK_CALLS.setScansion, setScansion),
  fromCall(DESK_CALLS.setForm, setForm),
];
