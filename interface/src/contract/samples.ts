/// A valid sample of every reply record, shared by the stand-in service (as its answers) and the
/// tests (as known-good input). Each passes its record; the samples are frozen so that no user
/// can change what the next one reads.

import type { z } from "zod";
import type { ReplyRecordName, REPLY_RECORDS } from "./replyRecords";
import type { DocJson } from "./docJson";
import type { TextReportKey } from "./textReports";

type Sample<K extends ReplyRecordName> = z.input<(typeof REPLY_RECORDS)[K]>;
type ReplySamples = { readonly [K in ReplyRecordName]: Sample<K> };

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null) {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

const CREATED = "2026-01-05T09:30:00Z";
const UPDATED = "2026-01-06T18:45:12.250+01:00";

const contentJson: DocJson = {
  type: "doc",
  content: [
    { type: "paragraph", content: [{ type: "text", text: "The river keeps its counsel," }] },
    { type: "paragraph", content: [{ type: "text", text: "the heron keeps its own." }] },
  ],
};

const serverDocument: Sample<"ServerDocument"> = {
  id: 101,
  ownerId: "user-1",
  kind: "poem",
  title: "Heron",
  rev: 3,
  contentJson,
  body: "The river keeps its counsel,\nthe heron keeps its own.",
  projectId: null,
  formSlug: null,
  archivedAt: null,
  deletedAt: null,
  createdAt: CREATED,
  updatedAt: UPDATED,
};

const documentSummary: Sample<"DocumentSummary"> = {
  id: 101,
  kind: "poem",
  title: "Heron",
  rev: 3,
  projectId: null,
  archivedAt: null,
  deletedAt: null,
  createdAt: CREATED,
  updatedAt: UPDATED,
};

const version: Sample<"Version"> = {
  id: 501,
  versionNumber: 2,
  origin: "manual",
  label: "Before the last stanza",
  title: "Heron",
  bodyHash: "sha256:9f2c",
  createdAt: CREATED,
};

const project: Sample<"Project"> = {
  id: 11,
  kind: "poem_collection",
  title: "Water Birds",
  description: "Poems from the estuary.",
  archivedAt: null,
  deletedAt: null,
  createdAt: CREATED,
  updatedAt: UPDATED,
  pieceCount: 1,
};

const piece: Sample<"Piece"> = { ...documentSummary, projectId: 11, position: 0, versionCount: 2 };

const poemRating: Sample<"PoemRating"> = {
  overallScore: 7.5,
  scores: { imagery: 8, rhythm: 7, originality: 7.5, emotion: 8, craft: 7 },
  basics: [],
  fixFirst: [{ note: "Tighten the second line.", excerpt: "the heron keeps its own" }],
  whatsWorking: ["The quiet parallel of the two lines."],
  suggestions: [{ note: "Tighten the second line.", excerpt: "the heron keeps its own" }, "Try a third image."],
  oneLineVerdict: "A still, assured miniature.",
  encouragement: "Keep listening to the water.",
};

const poemCheck: Sample<"PoemCheck"> = {
  overallVerdict: "Clean, with one soft rhyme.",
  grammarIssues: [],
  spellingIssues: [{ word: "councel", line: 1, suggestion: "counsel" }],
  rhymeNotes: [{ lineA: 1, lineB: 2, status: "slant", note: "counsel and own rhyme only loosely." }],
  meterNotes: [{ line: 2, observation: "Falls into iambs." }],
  weakLines: [],
  strengths: ["Economy"],
  formNotes: null,
};

const faq: { q: string; a: string }[] = [
  { q: "Who speaks?", a: "An observer on the bank." },
  { q: "What is kept?", a: "Silence." },
  { q: "Why a heron?", a: "Patience." },
];

const poemAnalysis: Sample<"PoemAnalysis"> = {
  summary: "Two creatures keeping their own counsel.",
  themes: ["solitude"],
  lineByLine: [{ stanza: "1", gloss: "River and heron mirror each other." }],
  tone: "Calm",
  symbols: [{ symbol: "heron", meaning: "patience" }],
  context: "A short lyric in the imagist manner.",
  faq,
};

const storyRating: Sample<"StoryRating"> = {
  overallScore: 6,
  scores: { prose: 6, character: 7, plot: 5, originality: 6, emotion: 6.5, dialogue: 5 },
  whatsWorking: ["A vivid opening."],
  suggestions: ["Let the middle breathe."],
  oneLineVerdict: "Promising, uneven middle.",
  encouragement: "The ending earns its quiet.",
  aimRead: { aim: "A story about leaving", verdict: "partly", notes: ["The leaving is told, not shown."] },
  sinceLast: { previousShortId: "abc123", previousOverall: 5, items: [], disagreements: [] },
  readAsChapter: true,
  acrossChapters: "Does the sister return?",
};

const storyCheck: Sample<"StoryCheck"> = {
  overallVerdict: "Solid sentences, slow middle.",
  grammar: [{ excerpt: "he lay down", fix: "he lay down." }],
  weakSentences: [],
  showVsTell: [],
  dialogue: [],
  pacing: [{ excerpt: "The days went by.", note: "Summarises too much." }],
  pov: [],
  strengths: ["Setting"],
};

const storyAnalysis: Sample<"StoryAnalysis"> = {
  summary: "A daughter leaves the farm.",
  themes: ["departure"],
  characters: [{ name: "Ada", role: "protagonist", note: "Restless." }],
  plot: [{ section: "Opening", gloss: "The last harvest." }],
  pov: "Close third",
  toneAndStyle: "Plain and warm",
  devices: [],
  faq,
};

const verdictFields = { shortId: "rv8Kq2", versionNumber: 2, permalinkPath: "/r/rv8Kq2" };
const runFields = { versionId: 501, createdAt: CREATED };

const scannedWord: Sample<"ScannedWord"> = { word: "river", syllables: 2, stress: "10", unknown: false, overridden: false };
const scansionLine: Sample<"ScansionLine"> = {
  index: 0,
  text: "The river keeps its counsel,",
  syllables: 7,
  words: [scannedWord],
  pattern: "0101010",
  meterHint: "iambic trimeter",
  rhymeLetter: "a",
  endWord: "counsel",
};
const scansionAnalysis: Sample<"ScansionAnalysis"> = { lines: [scansionLine], meterSummary: "iambic trimeter", rhymeScheme: "ab" };
const formCheck: Sample<"FormCheck"> = { rule: "lines", label: "Fourteen lines", passed: "approx", observed: 13, expected: 14 };
const overrides: Sample<"SyllableOverrides"> = { heron: { syllables: 2, stress: "10" } };
const scaffold: Sample<"Scaffold"> = {
  slug: "villanelle",
  name: "Villanelle",
  blurb: "Nineteen lines, two refrains.",
  lineTemplate: ["A1", "b", "A2"],
  refrains: [{ sourceLine: 1, repeatAt: [6, 12, 18] }],
  rotation: null,
};
const deviceRef: Sample<"DeviceRef"> = { slug: "internal-rhyme", name: "Internal rhyme", path: "/craft/internal-rhyme" };

const shareLink: Sample<"ShareLink"> = {
  id: 31,
  createdAt: CREATED,
  revokedAt: null,
  expiresAt: null,
  allowComments: true,
  allowKudos: true,
  viewCount: 4,
  commentCount: 1,
  kudosCount: 2,
  totalCommentCount: 1,
  pinnedVersionMissing: false,
  versionNumber: 2,
};
const shareComment: Sample<"ShareComment"> = {
  id: 41,
  shareLinkId: 31,
  anchorIndex: -1,
  anchorText: "",
  authorName: "June",
  bodyText: "Lovely stillness.",
  hidden: false,
  createdAt: CREATED,
  reportedAt: null,
  removedAt: null,
  keptAt: null,
  blocked: false,
};

const workshopMessage: Sample<"WorkshopMessage"> = {
  id: 61,
  role: "assistant",
  content: "What does the heron want?",
  draftRev: 3,
  createdAt: CREATED,
};

const goal: Sample<"Goal"> = {
  id: 1,
  unit: "words",
  cadence: "weekly",
  target: 2_000,
  startDate: "2026-01-05",
  endDate: null,
  daysOff: [0],
  status: "active",
};
const dailyTarget: Sample<"DailyTarget"> = { remaining: 1_200, eligibleDays: 4, perDay: 300, onTrack: true, pace: 1.1 };
const streak: Sample<"Streak"> = {
  currentStreak: 3,
  longestStreak: 9,
  freezesAvailable: 1,
  freezesUsedTotal: 2,
  lastCountedDate: "2026-01-06",
  graceUntil: null,
  status: "active",
  freezesSpent: 0,
};
const weeklyInsight: Sample<"WeeklyInsight"> = {
  key: "best_weekday",
  weekStart: "2025-12-29",
  headline: "Tuesdays are your day",
  value: 640,
  unit: "words",
  detail: "You wrote most on Tuesday.",
};
const writingCounts: Sample<"WritingCounts"> = { words: 800, lines: 60, stanzas: 12, drafts: 2, activeMinutes: 95 };
const weekCounts: Sample<"WeekCounts"> = { ...writingCounts, weekStart: "2025-12-29", daysWritten: 4 };
const progressSnapshot: Sample<"ProgressSnapshot"> = {
  today: "2026-01-06",
  timeZone: "Europe/London",
  goal,
  goalProgress: 800,
  dailyTarget,
  streak,
  insight: weeklyInsight,
  last8Weeks: [weekCounts],
  todayCounts: writingCounts,
  serverTime: UPDATED,
};

const arcCitation: Sample<"ArcCitation"> = {
  date: "2025-11-02",
  title: "Heron",
  tool: "Poem rater",
  onFile: true,
  toolKey: "poem-rater",
  shortId: "rv8Kq2",
};
const scoredCitation: Sample<"ScoredCitation"> = { ...arcCitation, score: 7.5 };
const arcAnalysis: Sample<"ArcAnalysis"> = {
  headline: "Your images are getting quieter and surer.",
  recurring: [{ note: "Water returns as a figure of patience.", evidence: ["Heron"], cited: [arcCitation] }],
  moved: [{ dimension: "imagery", from: { ...scoredCitation, score: 6 }, to: scoredCitation, reading: "Sharper." }],
  dropped: [],
  conversations: "",
  next: "Try a longer poem.",
};
const arcReport: Sample<"ArcReport"> = {
  id: 1,
  piecesCount: 6,
  resultsCount: 9,
  spanStart: "2025-10-01T00:00:00Z",
  spanEnd: CREATED,
  createdAt: UPDATED,
};
const fullArcReport: Sample<"FullArcReport"> = { ...arcReport, analysis: arcAnalysis };

/// One valid `TextReportResult` of each shape, by the report it carries (`unmade` is a computed
/// report that could not be made).
export const textReportSamples = deepFreeze({
  echoes: {
    report: "echoes",
    ok: true,
    unit: "line",
    items: [{ term: "keeps", type: "word", count: 2, units: [0, 1] }],
    wordCount: 10,
    score: 0.2,
  },
  rhythm: {
    report: "rhythm",
    ok: true,
    unit: "line",
    lengths: [5, 5],
    mean: 5,
    stdev: 0,
    verdict: "even keel",
  },
  pacing: {
    report: "pacing",
    ok: true,
    unit: "stanza",
    units: [{ index: 0, wordCount: 10, dialogueRatio: 0, weight: 1 }],
  },
  "dialogue-tags": {
    report: "dialogue-tags",
    ok: true,
    saidCount: 3,
    alternativeCount: 1,
    adverbAfterTagCount: 0,
    densityPer1000Words: 12.5,
    instances: [{ line: 0, term: "whispered", type: "alternative", adverb: null, context: "she whispered" }],
  },
  "meter-wobble": {
    report: "meter-wobble",
    ok: true,
    dominant: "iambic trimeter",
    conforming: 1,
    total: 2,
    wobbles: [{ index: 1, syllables: 6, text: "the heron keeps its own.", hint: null }],
    note: null,
  },
  unmade: { report: "rhythm", ok: false, error: "empty", note: "There is nothing to measure yet." },
  "cliched-rhymes": {
    report: "cliched-rhymes",
    ok: true,
    analysis: { items: [{ pair: "heart / apart", verdict: "cliche", note: "Well worn." }], summary: "One worn pair." },
  },
  "abstract-concrete": {
    report: "abstract-concrete",
    ok: true,
    analysis: { lines: [{ index: 0, lean: "concrete" }], ratio: "1:1", summary: "Balanced." },
  },
  benchmark: {
    report: "benchmark",
    ok: true,
    comparison: {
      formKey: "free-verse",
      sampleSize: 200,
      rows: [
        {
          stat: "lines",
          label: "Lines",
          draft: 2,
          p25: 12,
          p50: 18,
          p75: 26,
          mean: 20,
          position: "below the middle half",
        },
      ],
    },
    narration: { reading: "Much shorter than most.", standouts: [{ stat: "lines", note: "Very brief." }] },
  },
} satisfies Record<TextReportKey | "unmade", Sample<"TextReportResult">>);

export const replySamples: ReplySamples = deepFreeze({
  ServerDocument: serverDocument,
  DocumentSummary: documentSummary,
  PurgedEntry: { id: 99, purgedAt: CREATED },
  DraftList: { documents: [documentSummary], serverTime: UPDATED, purged: [{ id: 99, purgedAt: CREATED }] },
  CreateDraftReply: { document: serverDocument, created: true, createdRev: 1 },
  DocumentReply: { document: serverDocument },
  SaveReply: { outcome: "saved", rev: 4, body: serverDocument.body },
  ResolveReply: { document: serverDocument, displacedVersionId: 502, appliedRev: 5 },
  Version: version,
  VersionList: { versions: [version] },
  VersionDetail: { version: { ...version, body: serverDocument.body, contentJson } },
  PinVersionReply: { version, created: true },
  RestoreVersionReply: { document: serverDocument, restoredRev: 6, restoreVersionId: 503, displacedVersionId: null },
  ServerPreferences: { paper: "sepia", updatedAt: UPDATED },
  Account: {
    apiCapabilities: ["desk_sync_v1", "projects", "books", "craft", "submit_review"],
    serverTime: UPDATED,
    preferences: { paper: "light", updatedAt: null },
  },
  Project: project,
  Piece: piece,
  ProjectLists: { active: [project], archived: [] },
  ProjectDetail: { project, pieces: [piece] },
  ProjectReply: { project },
  CreateProjectReply: { project, firstPiece: { piece, document: { ...serverDocument, projectId: 11 } } },
  DeleteProjectReply: { deleted: true, detachedPieces: 0, deletedAt: UPDATED, trashedDraftIds: [101] },
  RestoreProjectReply: { project, restoredDraftIds: [101] },
  PurgeProjectReply: { purged: true, purgedPieces: 1, purgedDraftIds: [101] },
  ReorderPiecesReply: { pieces: [piece] },
  DeleteDraftReply: { deleted: true, deletedAt: UPDATED, rev: 4 },
  TrashListing: {
    drafts: [{ ...documentSummary, deletedAt: UPDATED }],
    projects: [{ ...project, deletedAt: UPDATED }],
  },
  PurgeDraftReply: { purged: true },
  NativeStartReply: { method: "google", browserUrl: "https://desk.example/api/v1/auth/native/google/?state=abc" },
  NativeExchangeReply: { user: { id: "user-1" } },
  ErrorEnvelope: { error: { code: "rate_limited", message: "Slow down.", reason: "run_limit" } },
  VerdictNote: { note: "Tighten the second line.", excerpt: null },
  PoemRating: poemRating,
  PoemCheck: poemCheck,
  PoemAnalysis: poemAnalysis,
  AimRead: { aim: "A story about leaving", unavailable: true },
  SinceLast: { previousShortId: "abc123", previousOverall: 5, unavailable: true },
  StoryRating: storyRating,
  StoryCheck: storyCheck,
  StoryAnalysis: storyAnalysis,
  Verdict: { tool: "poem-rater", verdict: poemRating, ...verdictFields },
  RunSummary: {
    tool: "poem-rater",
    shortId: "rv8Kq2",
    permalinkPath: "/r/rv8Kq2",
    versionId: 501,
    versionNumber: 2,
    createdAt: CREATED,
    score: 7.5,
    issueCount: null,
  },
  RunList: {
    runs: [
      {
        tool: "passage-feedback",
        shortId: null,
        permalinkPath: null,
        versionId: 501,
        versionNumber: 2,
        createdAt: CREATED,
        score: null,
        issueCount: null,
      },
    ],
  },
  RunDetail: { tool: "story-checker", verdict: storyCheck, ...verdictFields, ...runFields },
  PassageFeedback: {
    observations: ["The turn lands on the heron."],
    suggestions: ["Cut 'its'."],
    passageRole: "Closing image",
    integrity: true,
  },
  TextReportResult: textReportSamples.echoes,
  AudioRun: { durationSec: 12.4, bodyHash: "sha256:9f2c" },
  AudioPlayback: {
    url: "https://media.desk.example/audio/101.mp3",
    expiresInSeconds: 600,
    durationSec: 12.4,
    bodyHash: "sha256:9f2c",
    renderedAt: CREATED,
  },
  ToolRunResult: { outcome: "ran", runId: "run_0001abcd", cached: false, result: {}, preRunVersionId: 504 },
  SyllableOverrides: overrides,
  SetScansionReply: { overrides },
  ScannedWord: scannedWord,
  ScansionLine: scansionLine,
  ScansionAnalysis: scansionAnalysis,
  FormCheck: formCheck,
  CraftAnalysis: { analysis: scansionAnalysis, formSlug: "villanelle", checks: [formCheck], overrides },
  Scaffold: scaffold,
  ScaffoldList: { scaffolds: [scaffold, { ...scaffold, slug: "sestina", name: "Sestina", refrains: null, rotation: "sestina" }] },
  SetFormReply: { formSlug: "haiku" },
  RhymeSet: { word: "heron", perfect: ["Sharon"], slant: ["heaven"] },
  DeviceRef: deviceRef,
  DeviceCollections: { collections: [{ key: "sound", label: "Sound", devices: [deviceRef] }] },
  DevicePage: {
    ...deviceRef,
    introMd: "A rhyme **inside** the line.",
    howToSpotMd: null,
    howToWriteMd: null,
    examples: [{ lineExcerpt: "Once upon a midnight dreary", why: "dreary/weary", poemTitle: null, poetName: null, poemPath: null }],
    faq: [{ q: "Is it rare?", a: "No." }],
  },
  ShareLink: shareLink,
  ShareLinkCreated: { token: "tok_31", url: "https://desk.example/s/tok_31", link: shareLink },
  ShareLinkList: { links: [shareLink], summary: "One open link." },
  RevokeShareLinkReply: { revoked: true },
  ShareComment: shareComment,
  CommentList: { comments: [shareComment] },
  CommentReply: { comment: shareComment },
  WorkshopMessage: workshopMessage,
  WorkshopTranscript: { draftId: 101, messages: [workshopMessage], truncated: false },
  ClearWorkshopReply: { draftId: 101, cleared: 1 },
  ChatStreamErrorBody: { error: "in_flight", message: "A reply is already being written." },
  ChatStreamEvent: { event: "delta", data: { text: "What does" } },
  Goal: goal,
  DailyTarget: dailyTarget,
  Streak: streak,
  WeeklyInsight: weeklyInsight,
  WritingCounts: writingCounts,
  WeekCounts: weekCounts,
  ProgressSnapshot: progressSnapshot,
  SetGoalReply: { goal, snapshot: progressSnapshot },
  ArchiveGoalReply: { archived: true, snapshot: { ...progressSnapshot, goal: null, dailyTarget: null } },
  TimeZoneReply: { timeZone: "Europe/London" },
  ArcEligibility: {
    eligible: true,
    pieces: 6,
    scoredPieces: 4,
    needed: { scored: 3, any: 5 },
    spanStart: "2025-10-01T00:00:00Z",
    spanEnd: CREATED,
  },
  ArcCitation: arcCitation,
  ScoredCitation: scoredCitation,
  ArcAnalysis: arcAnalysis,
  ArcReport: arcReport,
  FullArcReport: fullArcReport,
  ArcOverview: {
    eligibility: { eligible: false, pieces: 1, scoredPieces: 0, needed: { scored: 3, any: 5 }, spanStart: null, spanEnd: null },
    reports: [arcReport],
  },
  ArcRequestReply: { report: fullArcReport },
  ArcReportReply: { report: fullArcReport },
});
