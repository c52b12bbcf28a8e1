/// The desk client: every call the interface makes to the service's desk interface, apart from
/// the engine's draft traffic, sign-in and the workshop stream.
///
/// Each operation checks its arguments against the contract before anything is sent, sends one
/// request with the session's bearer token, checks the reply against its record and turns every
/// failure into a `DeskApiError`. It never retries: that is the caller's decision.

import type { z } from "zod";
import {
  Account,
  ArchiveGoalReply,
  ArchiveRequest,
  ArcOverview,
  ArcReportReply,
  ArcRequest,
  ArcRequestReply,
  AudioPlayback,
  BlockCommentRequest,
  ClearWorkshopReply,
  CommentList,
  CommentReply,
  CreatePieceRequest,
  CreateProjectReply,
  CreateProjectRequest,
  CreateShareLinkRequest,
  DeleteDraftReply,
  DESK_API_PREFIX,
  DeleteProjectReply,
  DeviceCollections,
  DevicePage,
  DeviceSlug,
  DocumentReply,
  ErrorEnvelope,
  EXPORT_PATH,
  ExportFormat,
  filenameFromContentDisposition,
  GoalInput,
  ModerateCommentRequest,
  MovePieceRequest,
  PinVersionReply,
  PinVersionRequest,
  ProgressSnapshot,
  ProjectDetail,
  ProjectLists,
  ProjectReply,
  PurgeDraftReply,
  PurgeProjectReply,
  ReorderPiecesReply,
  ReorderPiecesRequest,
  ReportCommentRequest,
  RestoreProjectReply,
  RestoreVersionReply,
  RestoreVersionRequest,
  Rev,
  RevokeShareLinkReply,
  RhymeLookupRequest,
  RhymeSet,
  RunDetail,
  RunList,
  ScaffoldList,
  ServerId,
  ServerPreferences,
  ServerPreferencesUpdate,
  SetFormReply,
  SetFormRequest,
  SetGoalReply,
  SetScansionReply,
  SetScansionRequest,
  ShareLinkCreated,
  ShareLinkList,
  ShortId,
  TimeZoneReply,
  TimeZoneRequest,
  ToolKey,
  toolRunRequestFor,
  ToolRunRequest,
  ToolRunResult,
  TrashListing,
  UpdateProjectRequest,
  WorkshopTranscript,
} from "../contract";
import { checkBaseUrl } from "./baseUrl";
import { DeskApiError } from "./deskApiError";
import { ENDPOINT_TEMPLATES, type EndpointKey } from "./endpoints";
import { BodyDeadlineError } from "./bodyDeadline";
import { isAbortError, readJsonBody, type FetchLike, type HttpReply } from "./httpTypes";
import { parseRetryAfter } from "./retryAfter";

export const DEFAULT_TIMEOUT_MS = 15_000;
export const EXPORT_TIMEOUT_MS = 60_000;
export const ARC_REQUEST_TIMEOUT_MS = 180_000;

const DESK = DESK_API_PREFIX;

export interface DeskApiOptions {
  baseUrl: string;
  getToken: () => Promise<string | null>;
  fetchImpl: FetchLike;
  timeoutMs?: number;
  onUnauthorized?: () => void;
  onFailure?: (error: DeskApiError, endpoint: string) => void;
  /// The clock used to turn a `Retry-After` date into a wait; the system clock when absent.
  now?: () => number;
}

/// The result of an export: the file's bytes as the service sent them.
export interface ExportFile {
  bytes: ArrayBuffer;
  contentType: string;
  filename: string | null;
}

/// A run's reply: `ran` (its result still to be checked by the caller) or `stale`.
export type RunToolReply = ToolRunResult;

type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";
type Details = "all" | "reason";

interface CallPlan<S extends z.ZodType> {
  endpoint: EndpointKey;
  method: Method;
  path: string;
  body?: unknown;
  reply: S;
  success: readonly number[];
  details: Details;
  timeoutMs?: number;
}

function invalid(): DeskApiError {
  return new DeskApiError("invalid_request");
}

function checked<S extends z.ZodType>(schema: S, value: unknown): z.output<S> {
  const parsed = schema.safeParse(value);
  if (!parsed.success) throw invalid();
  return parsed.data;
}

const id = (value: unknown): number => checked(ServerId, value);

/// The code of a refused reply: the envelope's code whatever the status, else from the status.
function failureCode(status: number, envelope: z.output<typeof ErrorEnvelope> | null): string {
  if (envelope) return envelope.error.code;
  if (status === 401) return "unauthorized";
  if (status >= 500) return "server_error";
  return "unknown";
}

function exportCode(status: number): string {
  if (status === 401) return "unauthorized";
  if (status === 404) return "not_found";
  if (status === 400) return "invalid_request";
  if (status >= 500) return "server_error";
  return "unknown";
}

/// Builds the desk client. Fails at once when the base URL is unusable.
export function createDeskApiClient(options: DeskApiOptions) {
  checkBaseUrl(options.baseUrl);
  const timeoutMs = options.timeoutMs ?? DEFAULT_TIMEOUT_MS;
  const now = options.now ?? Date.now;

  function fail(error: DeskApiError, endpoint: EndpointKey): DeskApiError {
    options.onFailure?.(error, ENDPOINT_TEMPLATES[endpoint]);
    return error;
  }

  async function bearer(): Promise<string> {
    const token = await options.getToken();
    if (!token) throw new DeskApiError("unauthorized");
    return token;
  }

  /// Sends one request under a time-out that covers the arrival of status and headers; gives
  /// the reply with the way to abort it (a JSON body is then read under a deadline of its own).
  async function send(
    endpoint: EndpointKey,
    path: string,
    method: Method,
    headers: Record<string, string>,
    body: string | undefined,
    limitMs: number,
  ): Promise<{ reply: HttpReply; abort: () => void }> {
    const abort = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      abort.abort();
    }, limitMs);
    try {
      const reply = await options.fetchImpl(options.baseUrl + path, {
        method,
        headers,
        ...(body === undefined ? {} : { body }),
        signal: abort.signal,
      });
      return { reply, abort: () => abort.abort() };
    } catch (error) {
      throw fail(new DeskApiError(timedOut || isAbortError(error) ? "timeout" : "network"), endpoint);
    } finally {
      clearTimeout(timer);
    }
  }

  async function noteUnauthorized(status: number, sentToken: string): Promise<void> {
    // Asking again after the reply keeps a late 401 from ending a session that began meanwhile.
    if (status === 401 && (await options.getToken()) === sentToken) options.onUnauthorized?.();
  }

  function refusal(status: number, body: unknown, retryAfterMs: number | null, details: Details): DeskApiError {
    const parsed = ErrorEnvelope.safeParse(body);
    const envelope = parsed.success ? parsed.data : null;
    const e = envelope?.error;
    return new DeskApiError(failureCode(status, envelope), {
      status,
      retryAfterMs,
      reason: e?.reason ?? null,
      ...(details === "all"
        ? { projectId: e?.projectId ?? null, field: e?.field ?? null, rev: e?.rev ?? null, line: e?.line ?? null }
        : {}),
    });
  }

  /// Sends a checked request and reads its reply; answers the raw status and body when the
  /// status is one of `accepted`, so that `runTool` can read its 409.
  async function exchange(
    plan: Omit<CallPlan<z.ZodType>, "reply" | "success">,
    accepted: readonly number[],
  ): Promise<{ status: number; body: unknown; retryAfterMs: number | null }> {
    const token = await bearer();
    const headers: Record<string, string> = {
      Accept: "application/json",
      "x-lumeno-client": "native",
      Authorization: `Bearer ${token}`,
    };
    if (plan.body !== undefined) headers["Content-Type"] = "application/json";
    const bodyText = plan.body === undefined ? undefined : JSON.stringify(plan.body);
    const limitMs = plan.timeoutMs ?? timeoutMs;
    const { reply, abort } = await send(plan.endpoint, plan.path, plan.method, headers, bodyText, limitMs);
    await noteUnauthorized(reply.status, token);
    let body: unknown;
    try {
      // The body gets the call's limit again: long enough for any reply record, short enough
      // that a service stalling after its headers cannot hold the call for ever.
      body = await readJsonBody(reply, { ms: limitMs, abort });
    } catch (error) {
      if (!(error instanceof BodyDeadlineError)) throw error;
      // A refusal is told by its status alone; an answer that never arrived is a time-out.
      if (accepted.includes(reply.status)) throw fail(new DeskApiError("timeout", { status: reply.status }), plan.endpoint);
      body = undefined;
    }
    const retryAfterMs = parseRetryAfter(reply.headers.get("retry-after"), now());
    if (!accepted.includes(reply.status)) {
      throw fail(refusal(reply.status, body, retryAfterMs, plan.details), plan.endpoint);
    }
    return { status: reply.status, body, retryAfterMs };
  }

  async function call<S extends z.ZodType>(plan: CallPlan<S>): Promise<z.output<S>> {
    const { status, body } = await exchange(plan, plan.success);
    const parsed = plan.reply.safeParse(body);
    if (body === undefined || !parsed.success) throw fail(new DeskApiError("unknown", { status }), plan.endpoint);
    return parsed.data;
  }

  async function exportFile(query: string): Promise<ExportFile> {
    const token = await bearer();
    const { reply } = await send(
      "export",
      `${EXPORT_PATH}?${query}`,
      "GET",
      { "x-lumeno-client": "native", Authorization: `Bearer ${token}` },
      undefined,
      Math.max(timeoutMs, EXPORT_TIMEOUT_MS),
    );
    await noteUnauthorized(reply.status, token);
    if (reply.status !== 200) throw fail(new DeskApiError(exportCode(reply.status), { status: reply.status }), "export");
    // Exports can be large, so their bytes are read outside the time-out.
    const bytes = await reply.arrayBuffer();
    return {
      bytes,
      contentType: reply.headers.get("content-type") ?? "application/octet-stream",
      filename: filenameFromContentDisposition(reply.headers.get("content-disposition")),
    };
  }

  const get = <S extends z.ZodType>(endpoint: EndpointKey, path: string, reply: S, details: Details = "all") =>
    call({ endpoint, method: "GET", path: DESK + path, reply, success: [200], details });

  return {
    async getAccount() {
      return get("account", "account/", Account, "reason");
    },

    async runTool(draftId: number, toolKey: string, request: z.input<typeof ToolRunRequest>): Promise<RunToolReply> {
      const path = `${DESK}drafts/${id(draftId)}/tools/${checked(ToolKey, toolKey)}/`;
      // Checked against the tool's own input record too, so a malformed input is never sent.
      const body = checked(toolRunRequestFor(toolKey), request);
      // A 409 may be the stale answer, which is a result, so both statuses come back here.
      const { status, body: replyBody, retryAfterMs } = await exchange(
        { endpoint: "toolRun", method: "POST", path, body, details: "reason" },
        [200, 409],
      );
      const parsed = ToolRunResult.safeParse(replyBody);
      if (status === 409) {
        if (parsed.success && parsed.data.outcome === "stale") return parsed.data;
        throw fail(refusal(409, replyBody, retryAfterMs, "reason"), "toolRun");
      }
      if (!parsed.success || parsed.data.outcome !== "ran" || parsed.data.runId !== body.runId) {
        throw fail(new DeskApiError("unknown", { status }), "toolRun");
      }
      return parsed.data;
    },

    async getWorkshopTranscript(draftId: number) {
      return get("workshop", `drafts/${id(draftId)}/workshop/`, WorkshopTranscript, "reason");
    },
    async clearWorkshop(draftId: number) {
      const path = `${DESK}drafts/${id(draftId)}/workshop/`;
      return call({ endpoint: "workshop", method: "DELETE", path, reply: ClearWorkshopReply, success: [200], details: "reason" });
    },
    async getRuns(draftId: number) {
      return get("runs", `drafts/${id(draftId)}/runs/`, RunList, "reason");
    },
    async getRun(draftId: number, shortId: string) {
      return get("run", `drafts/${id(draftId)}/runs/${checked(ShortId, shortId)}/`, RunDetail, "reason");
    },
    async getAudioPlayback(draftId: number) {
      return get("audio", `drafts/${id(draftId)}/audio/`, AudioPlayback, "reason");
    },
    async setScansion(draftId: number, body: z.input<typeof SetScansionRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/scansion/`;
      const sent = checked(SetScansionRequest, body);
      return call({ endpoint: "scansion", method: "PUT", path, body: sent, reply: SetScansionReply, success: [200], details: "reason" });
    },
    async setForm(draftId: number, body: z.input<typeof SetFormRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/form/`;
      const sent = checked(SetFormRequest, body);
      return call({ endpoint: "form", method: "PUT", path, body: sent, reply: SetFormReply, success: [200], details: "reason" });
    },
    async getScaffolds() {
      return get("scaffolds", "scaffolds/", ScaffoldList, "reason");
    },
    async lookupRhymes(body: z.input<typeof RhymeLookupRequest>) {
      const sent = checked(RhymeLookupRequest, body);
      return call({ endpoint: "rhymes", method: "POST", path: `${DESK}rhymes/`, body: sent, reply: RhymeSet, success: [200], details: "reason" });
    },
    async getCraftCollections() {
      return get("craft", "craft/", DeviceCollections, "reason");
    },
    async getCraftDevice(slug: string) {
      return get("device", `craft/${checked(DeviceSlug, slug)}/`, DevicePage, "reason");
    },
    async setPreferences(body: z.input<typeof ServerPreferencesUpdate>) {
      const sent = checked(ServerPreferencesUpdate, body);
      return call({ endpoint: "preferences", method: "PUT", path: `${DESK}preferences/`, body: sent, reply: ServerPreferences, success: [200], details: "reason" });
    },

    async listProjects() {
      return get("projects", "projects/", ProjectLists);
    },
    async createProject(body: z.input<typeof CreateProjectRequest>) {
      const parsed = checked(CreateProjectRequest, body);
      const sent = { ...parsed, withFirstChapter: parsed.withFirstChapter ?? false };
      return call({ endpoint: "projects", method: "POST", path: `${DESK}projects/`, body: sent, reply: CreateProjectReply, success: [201], details: "all" });
    },
    async getProject(projectId: number) {
      return get("project", `projects/${id(projectId)}/`, ProjectDetail);
    },
    async updateProject(projectId: number, body: z.input<typeof UpdateProjectRequest>) {
      const path = `${DESK}projects/${id(projectId)}/`;
      const sent = checked(UpdateProjectRequest, body);
      return call({ endpoint: "project", method: "PATCH", path, body: sent, reply: ProjectReply, success: [200], details: "all" });
    },
    async archiveProject(projectId: number, body: z.input<typeof ArchiveRequest>) {
      const path = `${DESK}projects/${id(projectId)}/archive/`;
      const sent = checked(ArchiveRequest, body);
      return call({ endpoint: "projectArchive", method: "POST", path, body: sent, reply: ProjectReply, success: [200], details: "all" });
    },
    async deleteProject(projectId: number) {
      const path = `${DESK}projects/${id(projectId)}/`;
      return call({ endpoint: "project", method: "DELETE", path, reply: DeleteProjectReply, success: [200], details: "all" });
    },
    async restoreProject(projectId: number) {
      const path = `${DESK}projects/${id(projectId)}/restore/`;
      return call({ endpoint: "projectRestore", method: "POST", path, reply: RestoreProjectReply, success: [200], details: "all" });
    },
    async purgeProject(projectId: number) {
      const path = `${DESK}projects/${id(projectId)}/purge/`;
      return call({ endpoint: "projectPurge", method: "DELETE", path, reply: PurgeProjectReply, success: [200], details: "all" });
    },
    async createPiece(projectId: number, body: z.input<typeof CreatePieceRequest>) {
      const path = `${DESK}projects/${id(projectId)}/pieces/`;
      const sent = checked(CreatePieceRequest, body);
      return call({ endpoint: "projectPieces", method: "POST", path, body: sent, reply: DocumentReply, success: [201], details: "all" });
    },
    async reorderPieces(projectId: number, body: z.input<typeof ReorderPiecesRequest>) {
      const path = `${DESK}projects/${id(projectId)}/order/`;
      const sent = checked(ReorderPiecesRequest, body);
      return call({ endpoint: "projectOrder", method: "PUT", path, body: sent, reply: ReorderPiecesReply, success: [200], details: "all" });
    },
    async movePiece(draftId: number, body: z.input<typeof MovePieceRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/project/`;
      const sent = checked(MovePieceRequest, body);
      return call({ endpoint: "draftProject", method: "PUT", path, body: sent, reply: DocumentReply, success: [200], details: "all" });
    },
    async pinVersion(draftId: number, body: z.input<typeof PinVersionRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/versions/`;
      const sent = checked(PinVersionRequest, body);
      return call({ endpoint: "versionPin", method: "POST", path, body: sent, reply: PinVersionReply, success: [201], details: "all" });
    },
    async restoreVersion(draftId: number, versionId: number) {
      const path = `${DESK}drafts/${id(draftId)}/versions/${id(versionId)}/restore/`;
      const sent = checked(RestoreVersionRequest, {});
      return call({ endpoint: "versionRestore", method: "POST", path, body: sent, reply: RestoreVersionReply, success: [200], details: "all" });
    },
    async createShareLink(draftId: number, body: z.input<typeof CreateShareLinkRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/share/`;
      const sent = checked(CreateShareLinkRequest, body);
      return call({ endpoint: "shareLinks", method: "POST", path, body: sent, reply: ShareLinkCreated, success: [201], details: "all" });
    },
    async listShareLinks(draftId: number) {
      return get("shareLinks", `drafts/${id(draftId)}/share/`, ShareLinkList);
    },
    async revokeShareLink(draftId: number, linkId: number) {
      const path = `${DESK}drafts/${id(draftId)}/share/${id(linkId)}/`;
      return call({ endpoint: "shareLink", method: "DELETE", path, reply: RevokeShareLinkReply, success: [200], details: "all" });
    },
    async listShareComments(draftId: number, linkId: number) {
      return get("shareComments", `drafts/${id(draftId)}/share/${id(linkId)}/comments/`, CommentList);
    },
    async moderateComment(draftId: number, linkId: number, commentId: number, body: z.input<typeof ModerateCommentRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/share/${id(linkId)}/comments/${id(commentId)}/`;
      const sent = checked(ModerateCommentRequest, body);
      return call({ endpoint: "shareComment", method: "PUT", path, body: sent, reply: CommentReply, success: [200], details: "all" });
    },
    async reportShareComment(draftId: number, linkId: number, commentId: number, body: z.input<typeof ReportCommentRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/share/${id(linkId)}/comments/${id(commentId)}/report/`;
      const sent = checked(ReportCommentRequest, body);
      return call({ endpoint: "shareCommentReport", method: "POST", path, body: sent, reply: CommentReply, success: [200], details: "all" });
    },
    async blockShareComment(draftId: number, linkId: number, commentId: number, body: z.input<typeof BlockCommentRequest>) {
      const path = `${DESK}drafts/${id(draftId)}/share/${id(linkId)}/comments/${id(commentId)}/block/`;
      const sent = checked(BlockCommentRequest, body);
      return call({ endpoint: "shareCommentBlock", method: "PUT", path, body: sent, reply: CommentList, success: [200], details: "all" });
    },
    async deleteDraft(draftId: number) {
      const path = `${DESK}drafts/${id(draftId)}/`;
      return call({ endpoint: "draftDelete", method: "DELETE", path, reply: DeleteDraftReply, success: [200], details: "all" });
    },
    async listTrash() {
      return get("trash", "trash/", TrashListing);
    },
    async restoreDraft(draftId: number) {
      const path = `${DESK}drafts/${id(draftId)}/restore/`;
      return call({ endpoint: "draftRestore", method: "POST", path, reply: DocumentReply, success: [200], details: "all" });
    },
    async purgeDraft(draftId: number, expectedRev: number) {
      const path = `${DESK}drafts/${id(draftId)}/purge/?expectedRev=${checked(Rev, expectedRev)}`;
      return call({ endpoint: "draftPurge", method: "DELETE", path, reply: PurgeDraftReply, success: [200], details: "all" });
    },

    async exportDraft(draftId: number, format: string): Promise<ExportFile> {
      const query = `draft=${id(draftId)}&format=${checked(ExportFormat, format)}`;
      return exportFile(query);
    },
    async exportProject(projectId: number, format: string): Promise<ExportFile> {
      const query = `project=${id(projectId)}&format=${checked(ExportFormat, format)}`;
      return exportFile(query);
    },

    async getProgress() {
      return get("progress", "progress/", ProgressSnapshot);
    },
    async setGoal(goal: z.input<typeof GoalInput>) {
      const sent = checked(GoalInput, goal);
      return call({ endpoint: "goal", method: "PUT", path: `${DESK}goal/`, body: sent, reply: SetGoalReply, success: [200], details: "all" });
    },
    async archiveGoal() {
      return call({ endpoint: "goal", method: "DELETE", path: `${DESK}goal/`, reply: ArchiveGoalReply, success: [200], details: "all" });
    },
    async setTimeZone(body: z.input<typeof TimeZoneRequest>) {
      const sent = checked(TimeZoneRequest, body);
      return call({ endpoint: "timezone", method: "PUT", path: `${DESK}timezone/`, body: sent, reply: TimeZoneReply, success: [200], details: "all" });
    },
    async getArcOverview() {
      return get("arc", "arc/", ArcOverview);
    },
    async requestArc() {
      const sent = checked(ArcRequest, {});
      return call({
        endpoint: "arc",
        method: "POST",
        path: `${DESK}arc/`,
        body: sent,
        reply: ArcRequestReply,
        success: [200, 201],
        details: "reason",
        timeoutMs: Math.max(timeoutMs, ARC_REQUEST_TIMEOUT_MS),
      });
    },
    async getArcReport(reportId: number) {
      return get("arcReport", `arc/${id(reportId)}/`, ArcReportReply);
    },
  };

}

export type DeskApiClient = ReturnType<typeof createDeskApiClient>;
