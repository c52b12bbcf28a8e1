/// The call tables: for each desk call its method, path template, request record, accepted
/// statuses and reply record. The desk client, the sync transport and the stand-in service all
/// read these, so a path or status can only change in one place.

import type { z } from "zod";
import { Account, ServerPreferences, ServerPreferencesUpdate } from "./account";
import {
  ArchiveRequest,
  CreateDraftReply,
  CreateDraftRequest,
  DocumentReply,
  DraftList,
  ResolveReply,
  ResolveRequest,
  SaveDraftRequest,
  SaveReply,
} from "./drafts";
import {
  CreatePieceRequest,
  CreateProjectReply,
  CreateProjectRequest,
  DeleteProjectReply,
  MovePieceRequest,
  ProjectDetail,
  ProjectLists,
  ProjectReply,
  PurgeProjectReply,
  ReorderPiecesReply,
  ReorderPiecesRequest,
  RestoreProjectReply,
  UpdateProjectRequest,
} from "./projects";
import { ArcOverview, ArcReportReply, ArcRequest, ArcRequestReply } from "./arc";
import {
  DeviceCollections,
  DevicePage,
  RhymeLookupRequest,
  RhymeSet,
  ScaffoldList,
  SetFormReply,
  SetFormRequest,
  SetScansionReply,
  SetScansionRequest,
} from "./craft";
import {
  ArchiveGoalReply,
  GoalInput,
  ProgressSnapshot,
  SetGoalReply,
  TimeZoneReply,
  TimeZoneRequest,
} from "./progress";
import {
  BlockCommentRequest,
  CommentList,
  CommentReply,
  CreateShareLinkRequest,
  ModerateCommentRequest,
  ReportCommentRequest,
  RevokeShareLinkReply,
  ShareLinkCreated,
  ShareLinkList,
} from "./share";
import { AudioPlayback, ToolRunRequest, ToolRunResult } from "./tools";
import { RunDetail, RunList } from "./verdicts";
import { ClearWorkshopReply, WorkshopTranscript } from "./workshop";
import { DeleteDraftReply, PurgeDraftReply, TrashListing } from "./trash";
import {
  PinVersionReply,
  PinVersionRequest,
  RestoreVersionReply,
  RestoreVersionRequest,
  VersionDetail,
  VersionList,
} from "./versions";

export type HttpMethod = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

export interface DeskCall<
  Req extends z.ZodType | null = z.ZodType | null,
  Rep extends z.ZodType | null = z.ZodType | null,
> {
  readonly method: HttpMethod;
  /// Path from the service origin; `{name}` placeholders are filled with `fillPathTemplate`.
  readonly path: string;
  /// The strict record of the body, or null when the call sends none.
  readonly request: Req;
  /// Statuses that carry the reply record.
  readonly statuses: readonly number[];
  /// The reply record, or null when the reply is the bytes of a file.
  readonly reply: Rep;
}

const call = <Req extends z.ZodType | null, Rep extends z.ZodType | null>(c: DeskCall<Req, Rep>): DeskCall<Req, Rep> =>
  Object.freeze(c);

const D = "/api/v1/desk/";

/// The draft calls of the sync transport; it accepts every status listed.
export const DRAFT_ENDPOINTS = Object.freeze({
  list: call({ method: "GET", path: `${D}drafts/?include=trashed`, request: null, statuses: [200, 201], reply: DraftList }),
  create: call({ method: "POST", path: `${D}drafts/`, request: CreateDraftRequest, statuses: [200, 201], reply: CreateDraftReply }),
  load: call({ method: "GET", path: `${D}drafts/{id}/`, request: null, statuses: [200, 201], reply: DocumentReply }),
  save: call({ method: "PUT", path: `${D}drafts/{id}/`, request: SaveDraftRequest, statuses: [200, 409], reply: SaveReply }),
  resolve: call({ method: "POST", path: `${D}drafts/{id}/resolve/`, request: ResolveRequest, statuses: [200, 201], reply: ResolveReply }),
  archive: call({ method: "POST", path: `${D}drafts/{id}/archive/`, request: ArchiveRequest, statuses: [200, 201], reply: DocumentReply }),
  versions: call({ method: "GET", path: `${D}drafts/{id}/versions/`, request: null, statuses: [200, 201], reply: VersionList }),
  version: call({ method: "GET", path: `${D}drafts/{id}/versions/{versionId}/`, request: null, statuses: [200, 201], reply: VersionDetail }),
});

/// The calls of the desk client, keyed by its operation names; each expects exactly the statuses
/// listed (`runTool`'s 409 carries the stale form, `requestArc` may answer 200 or 201).
export const DESK_CALLS = Object.freeze({
  runTool: call({ method: "POST", path: `${D}drafts/{id}/tools/{toolKey}/`, request: ToolRunRequest, statuses: [200, 409], reply: ToolRunResult }),
  getWorkshopTranscript: call({ method: "GET", path: `${D}drafts/{id}/workshop/`, request: null, statuses: [200], reply: WorkshopTranscript }),
  clearWorkshop: call({ method: "DELETE", path: `${D}drafts/{id}/workshop/`, request: null, statuses: [200], reply: ClearWorkshopReply }),
  getRuns: call({ method: "GET", path: `${D}drafts/{id}/runs/`, request: null, statuses: [200], reply: RunList }),
  getRun: call({ method: "GET", path: `${D}drafts/{id}/runs/{shortId}/`, request: null, statuses: [200], reply: RunDetail }),
  getAudioPlayback: call({ method: "GET", path: `${D}drafts/{id}/audio/`, request: null, statuses: [200], reply: AudioPlayback }),
  setScansion: call({ method: "PUT", path: `${D}drafts/{id}/scansion/`, request: SetScansionRequest, statuses: [200], reply: SetScansionReply }),
  setForm: call({ method: "PUT", path: `${D}drafts/{id}/form/`, request: SetFormRequest, statuses: [200], reply: SetFormReply }),
  getScaffolds: call({ method: "GET", path: `${D}scaffolds/`, request: null, statuses: [200], reply: ScaffoldList }),
  lookupRhymes: call({ method: "POST", path: `${D}rhymes/`, request: RhymeLookupRequest, statuses: [200], reply: RhymeSet }),
  getCraftCollections: call({ method: "GET", path: `${D}craft/`, request: null, statuses: [200], reply: DeviceCollections }),
  getCraftDevice: call({ method: "GET", path: `${D}craft/{slug}/`, request: null, statuses: [200], reply: DevicePage }),
  pinVersion: call({ method: "POST", path: `${D}drafts/{id}/versions/`, request: PinVersionRequest, statuses: [201], reply: PinVersionReply }),
  restoreVersion: call({ method: "POST", path: `${D}drafts/{id}/versions/{versionId}/restore/`, request: RestoreVersionRequest, statuses: [200], reply: RestoreVersionReply }),
  getAccount: call({ method: "GET", path: `${D}account/`, request: null, statuses: [200], reply: Account }),
  setPreferences: call({ method: "PUT", path: `${D}preferences/`, request: ServerPreferencesUpdate, statuses: [200], reply: ServerPreferences }),
  listProjects: call({ method: "GET", path: `${D}projects/`, request: null, statuses: [200], reply: ProjectLists }),
  createProject: call({ method: "POST", path: `${D}projects/`, request: CreateProjectRequest, statuses: [201], reply: CreateProjectReply }),
  getProject: call({ method: "GET", path: `${D}projects/{id}/`, request: null, statuses: [200], reply: ProjectDetail }),
  updateProject: call({ method: "PATCH", path: `${D}projects/{id}/`, request: UpdateProjectRequest, statuses: [200], reply: ProjectReply }),
  archiveProject: call({ method: "POST", path: `${D}projects/{id}/archive/`, request: ArchiveRequest, statuses: [200], reply: ProjectReply }),
  deleteProject: call({ method: "DELETE", path: `${D}projects/{id}/`, request: null, statuses: [200], reply: DeleteProjectReply }),
  restoreProject: call({ method: "POST", path: `${D}projects/{id}/restore/`, request: null, statuses: [200], reply: RestoreProjectReply }),
  purgeProject: call({ method: "DELETE", path: `${D}projects/{id}/purge/`, request: null, statuses: [200], reply: PurgeProjectReply }),
  createPiece: call({ method: "POST", path: `${D}projects/{id}/pieces/`, request: CreatePieceRequest, statuses: [201], reply: DocumentReply }),
  reorderPieces: call({ method: "PUT", path: `${D}projects/{id}/order/`, request: ReorderPiecesRequest, statuses: [200], reply: ReorderPiecesReply }),
  movePiece: call({ method: "PUT", path: `${D}drafts/{id}/project/`, request: MovePieceRequest, statuses: [200], reply: DocumentReply }),
  deleteDraft: call({ method: "DELETE", path: `${D}drafts/{id}/`, request: null, statuses: [200], reply: DeleteDraftReply }),
  listTrash: call({ method: "GET", path: `${D}trash/`, request: null, statuses: [200], reply: TrashListing }),
  restoreDraft: call({ method: "POST", path: `${D}drafts/{id}/restore/`, request: null, statuses: [200], reply: DocumentReply }),
  purgeDraft: call({ method: "DELETE", path: `${D}drafts/{id}/purge/?expectedRev={rev}`, request: null, statuses: [200], reply: PurgeDraftReply }),
  createShareLink: call({ method: "POST", path: `${D}drafts/{id}/share/`, request: CreateShareLinkRequest, statuses: [201], reply: ShareLinkCreated }),
  listShareLinks: call({ method: "GET", path: `${D}drafts/{id}/share/`, request: null, statuses: [200], reply: ShareLinkList }),
  revokeShareLink: call({ method: "DELETE", path: `${D}drafts/{id}/share/{linkId}/`, request: null, statuses: [200], reply: RevokeShareLinkReply }),
  listShareComments: call({ method: "GET", path: `${D}drafts/{id}/share/{linkId}/comments/`, request: null, statuses: [200], reply: CommentList }),
  moderateComment: call({ method: "PUT", path: `${D}drafts/{id}/share/{linkId}/comments/{commentId}/`, request: ModerateCommentRequest, statuses: [200], reply: CommentReply }),
  reportShareComment: call({ method: "POST", path: `${D}drafts/{id}/share/{linkId}/comments/{commentId}/report/`, request: ReportCommentRequest, statuses: [200], reply: CommentReply }),
  blockShareComment: call({ method: "PUT", path: `${D}drafts/{id}/share/{linkId}/comments/{commentId}/block/`, request: BlockCommentRequest, statuses: [200], reply: CommentList }),
  getProgress: call({ method: "GET", path: `${D}progress/`, request: null, statuses: [200], reply: ProgressSnapshot }),
  setGoal: call({ method: "PUT", path: `${D}goal/`, request: GoalInput, statuses: [200], reply: SetGoalReply }),
  archiveGoal: call({ method: "DELETE", path: `${D}goal/`, request: null, statuses: [200], reply: ArchiveGoalReply }),
  setTimeZone: call({ method: "PUT", path: `${D}timezone/`, request: TimeZoneRequest, statuses: [200], reply: TimeZoneReply }),
  getArcOverview: call({ method: "GET", path: `${D}arc/`, request: null, statuses: [200], reply: ArcOverview }),
  requestArc: call({ method: "POST", path: `${D}arc/`, request: ArcRequest, statuses: [200, 201], reply: ArcRequestReply }),
  getArcReport: call({ method: "GET", path: `${D}arc/{id}/`, request: null, statuses: [200], reply: ArcReportReply }),
  exportDraft: call({ method: "GET", path: "/api/desk/export/?draft={id}&format={format}", request: null, statuses: [200], reply: null }),
  exportProject: call({ method: "GET", path: "/api/desk/export/?project={id}&format={format}", request: null, statuses: [200], reply: null }),
});
