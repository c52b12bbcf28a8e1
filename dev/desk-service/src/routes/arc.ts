/// The writer's arc: whether enough scored pieces exist, asking for a report, reading one.

import { readArc } from "../arc-reading";
import { DESK_CALLS } from "../contract";
import { Refusal, type Reply, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { type ArcReportRecord, type DraftRecord, accountOf, iso, nextId } from "../state";
import { idParam } from "./common";

/// What an arc needs: scored pieces (a rating on file) and pieces overall.
const NEEDED = { scored: 2, any: 3 };

function mine(ctx: RequestContext): DraftRecord[] {
  return [...ctx.state.drafts.values()].filter((d) => d.ownerId === ctx.userId && d.deletedAt === null);
}

function eligibility(ctx: RequestContext) {
  const drafts = mine(ctx);
  const scored = drafts.filter((d) => d.runs.some((r) => r.score !== null));
  const times = drafts.map((d) => d.createdAt);
  return {
    eligible: scored.length >= NEEDED.scored && drafts.length >= NEEDED.any,
    pieces: drafts.length,
    scoredPieces: scored.length,
    needed: NEEDED,
    spanStart: times.length === 0 ? null : iso(Math.min(...times)),
    spanEnd: times.length === 0 ? null : iso(Math.max(...times)),
  };
}

function report(r: ArcReportRecord) {
  return {
    id: r.id,
    piecesCount: r.piecesCount,
    resultsCount: r.resultsCount,
    spanStart: iso(r.spanStart),
    spanEnd: iso(r.spanEnd),
    createdAt: iso(r.createdAt),
  };
}

function fullReport(r: ArcReportRecord) {
  return { ...report(r), analysis: r.analysis };
}

function request(ctx: RequestContext): Reply {
  const e = eligibility(ctx);
  if (!e.eligible) throw new Refusal(422, "not_eligible", "the arc needs more scored pieces");
  const drafts = mine(ctx);
  const analysis = readArc(drafts);
  if (analysis === null) throw new Refusal(422, "not_eligible", "the arc needs more scored pieces");
  const times = drafts.map((d) => d.createdAt);
  const record: ArcReportRecord = {
    id: nextId(ctx.state, "arc"),
    piecesCount: drafts.length,
    resultsCount: drafts.reduce((n, d) => n + d.runs.filter((r) => r.score !== null).length, 0),
    spanStart: Math.min(...times),
    spanEnd: Math.max(...times),
    createdAt: ctx.now,
    analysis,
  };
  accountOf(ctx.state, ctx.userId).arcReports.push(record);
  return json(201, { report: fullReport(record) });
}

export const arcRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.getArcOverview, (ctx) =>
    json(200, {
      eligibility: eligibility(ctx),
      reports: accountOf(ctx.state, ctx.userId).arcReports.map(report).reverse(),
    }),
  ),
  fromCall(DESK_CALLS.requestArc, request),
  fromCall(DESK_CALLS.getArcReport, (ctx: RequestContext) => {
    const found = accountOf(ctx.state, ctx.userId).arcReports.find((r) => r.id === idParam(ctx));
    if (found === undefined) throw notFound("arc report");
    return json(200, { report: fullReport(found) });
  }),
];
