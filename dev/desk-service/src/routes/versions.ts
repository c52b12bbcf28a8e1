/// A draft's stored versions: list (newest first), one version with its words, pin, restore.

import { DESK_CALLS, DRAFT_ENDPOINTS, type PinVersionRequest } from "../contract";
import { Refusal, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { addVersion, bodyHash, writeWords } from "../state";
import { serverDocument, version, versionDetail } from "../views";
import { draftOf, idParam } from "./common";

/// Pins a draft may make per hour; past it the service keeps nothing and says `mint_bound`.
const PINS_PER_HOUR = 30;
const HOUR_MS = 3_600_000;

function versionOf(ctx: RequestContext) {
  const draft = draftOf(ctx);
  const found = draft.versions.find((v) => v.id === idParam(ctx, "versionId"));
  if (found === undefined) throw notFound("version");
  return { draft, found };
}

function pin(ctx: RequestContext) {
  const body = ctx.body as PinVersionRequest;
  const draft = draftOf(ctx);
  const label = body.label ?? null;
  const last = draft.versions[draft.versions.length - 1];
  if (last !== undefined && last.origin === "manual" && last.bodyHash === bodyHash(draft.body) && last.label === label) {
    return json(201, { version: version(last), created: false });
  }
  const recent = draft.versions.filter((v) => v.origin === "manual" && ctx.now - v.createdAt < HOUR_MS);
  if (recent.length >= PINS_PER_HOUR) throw new Refusal(429, "mint_bound", "too many versions this hour");
  return json(201, { version: version(addVersion(ctx.state, draft, "manual", ctx.now, draft, label)), created: true });
}

function restore(ctx: RequestContext) {
  const { draft, found } = versionOf(ctx);
  const displaced = found.bodyHash === bodyHash(draft.body) ? null : addVersion(ctx.state, draft, "displaced", ctx.now);
  writeWords(draft, found.contentJson ?? { type: "doc", content: [] }, found.title, ctx.now);
  const restored = addVersion(ctx.state, draft, "restore", ctx.now);
  return json(200, {
    document: serverDocument(draft),
    restoredRev: draft.rev,
    restoreVersionId: restored.id,
    displacedVersionId: displaced?.id ?? null,
  });
}

export const versionRoutes: readonly RouteSpec[] = [
  fromCall(DRAFT_ENDPOINTS.versions, (ctx) =>
    json(200, { versions: draftOf(ctx).versions.map(version).reverse() }),
  ),
  fromCall(DRAFT_ENDPOINTS.version, (ctx) => json(200, { version: versionDetail(versionOf(ctx).found) })),
  fromCall(DESK_CALLS.pinVersion, pin),
  fromCall(DESK_CALLS.restoreVersion, restore),
];
