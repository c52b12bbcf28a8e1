import { describe, expect, it } from "vitest";
import type { z } from "zod";
import { Account, hasCapability } from "./account";
import { DocJson } from "./docJson";
import {
  ArchiveRequest,
  CreateDraftRequest,
  DocumentReply,
  DraftList,
  ResolveRequest,
  SaveDraftRequest,
  SaveReply,
  ServerDocument,
} from "./drafts";
import { ErrorEnvelope } from "./errors";
import { NativeExchangeRequest, NativeStartRequest } from "./nativeAuth";
import { bookKindLabel, DeleteProjectReply, pieceNoun, ReorderPiecesRequest, UpdateProjectRequest } from "./projects";
import { REPLY_RECORDS } from "./replyRecords";
import { replySamples, textReportSamples } from "./samples";
import { ClientRequestId, Rev, ServerId } from "./scalars";
import { TextReportResult } from "./textReports";
import { TrashListing } from "./trash";
import { VersionDetail } from "./versions";

const doc = (entries: number) => ({ type: "doc", content: Array.from({ length: entries }, () => ({ type: "paragraph" })) });
const valid = (schema: z.ZodType, value: unknown) => schema.safeParse(value).success;
const messages = (schema: z.ZodType, value: unknown) => schema.safeParse(value).error?.issues.map((i) => i.message) ?? [];

describe("every sample", () => {
  it.each(Object.entries(replySamples))("%s passes its record", (name, sample) => {
    const parsed = REPLY_RECORDS[name as keyof typeof REPLY_RECORDS].safeParse(sample);
    expect(parsed.error?.issues ?? []).toEqual([]);
  });

  // A map of words to corrections has no unknown keys: every key is an entry.
  const objectRecords = Object.entries(replySamples).filter(([name]) => name !== "SyllableOverrides");

  it.each(objectRecords)("%s drops a key it does not declare", (name, sample) => {
    const parsed = REPLY_RECORDS[name as keyof typeof REPLY_RECORDS].parse({ ...sample, undeclared: 1 });
    expect(parsed).not.toHaveProperty("undeclared");
  });

  it.each(Object.entries(textReportSamples))("text report %s passes", (_, sample) => {
    expect(TextReportResult.safeParse(sample).success).toBe(true);
  });
});

describe("key policies", () => {
  const document = replySamples.ServerDocument;

  it("a strict request refuses an unknown key at the top and inside a variant", () => {
    expect(valid(CreateDraftRequest, { clientId: "local-0001", kind: "poem" })).toBe(true);
    expect(valid(CreateDraftRequest, { clientId: "local-0001", kind: "poem", extra: 1 })).toBe(false);
    expect(valid(ResolveRequest, { choice: "keep_server" })).toBe(true);
    expect(valid(ResolveRequest, { choice: "keep_server", opId: "op-000001" })).toBe(false);
    expect(valid(ArchiveRequest, { archived: true, why: "tidy" })).toBe(false);
  });

  it("a reply drops unknown keys at every level", () => {
    const parsed = DocumentReply.parse({ document: { ...document, secret: "x" }, extra: 1 });
    expect(parsed).not.toHaveProperty("extra");
    expect(parsed.document).not.toHaveProperty("secret");
    const detail = VersionDetail.parse({ version: { ...replySamples.Version, body: "", contentJson: null, x: 1 } });
    expect(detail.version).not.toHaveProperty("x");
  });

  it("the document root keeps its unknown keys, also inside a reply", () => {
    const root = { type: "doc", content: [], attrs: { lang: "en" } };
    expect(DocJson.parse(root)).toEqual(root);
    expect(ServerDocument.parse({ ...document, contentJson: root }).contentJson).toEqual(root);
  });

  it.each([
    [doc(8_000), true],
    [doc(8_001), false],
    [{ type: "paragraph", content: [] }, false],
    [{ type: "doc" }, false],
    [{ type: "doc", content: {} }, false],
    [{ type: "doc", content: [{ type: "mystery" }] }, true],
  ])("DocJson %#", (value, ok) => {
    expect(valid(DocJson, value)).toBe(ok);
  });
});

describe("nullable is not optional", () => {
  it.each(["contentJson", "projectId", "formSlug", "archivedAt"])("ServerDocument needs %s present", (key) => {
    const { [key]: _dropped, ...rest } = replySamples.ServerDocument as Record<string, unknown>;
    expect(valid(ServerDocument, rest)).toBe(false);
    expect(valid(ServerDocument, { ...rest, [key]: null })).toBe(true);
  });

  it("deletedAt may be absent or null", () => {
    const { deletedAt: _dropped, ...rest } = replySamples.ServerDocument;
    expect(valid(ServerDocument, rest)).toBe(true);
  });

  it("a required field may not be null", () => {
    expect(valid(ServerDocument, { ...replySamples.ServerDocument, title: null })).toBe(false);
  });
});

describe("scalars", () => {
  it.each([
    [ServerId, 1, true],
    [ServerId, 2_147_483_647, true],
    [ServerId, 0, false],
    [ServerId, 2_147_483_648, false],
    [ServerId, 1.5, false],
    [ServerId, "1", false],
    [Rev, 0, true],
    [Rev, -1, false],
    [Rev, 2_147_483_647, true],
    [ClientRequestId, "abcd_-12", true],
    [ClientRequestId, "a".repeat(64), true],
    [ClientRequestId, "a".repeat(65), false],
    [ClientRequestId, "abcdefg", false],
    [ClientRequestId, "abcd.efgh", false],
    [ClientRequestId, "abcd efgh", false],
  ] as const)("%#: %j", (schema, value, ok) => {
    expect(valid(schema, value)).toBe(ok);
  });
});

describe("draft listing", () => {
  const base = { documents: [], serverTime: "2024-01-01T10:00:00Z" };
  const good = { id: 7, purgedAt: "2024-01-01T10:00:00Z" };

  it.each([
    ["a string", "nope", undefined],
    ["absent", undefined, undefined],
    ["one good and one without purgedAt", [good, { id: 8 }], [good]],
    ["bad entries of every sort", [null, 3, { id: 0, purgedAt: good.purgedAt }, good], [good]],
  ])("purged as %s", (_, purged, kept) => {
    const parsed = DraftList.parse({ ...base, purged });
    expect(parsed.purged).toEqual(kept);
  });

  it("a bad document still fails the listing", () => {
    expect(valid(DraftList, { ...base, documents: [{ id: 0 }] })).toBe(false);
  });
});

describe("tagged records", () => {
  it.each([
    [{ outcome: "saved", rev: 4 }, true],
    [{ outcome: "noop", rev: 4, body: "x" }, true],
    [{ outcome: "conflict", server: replySamples.ServerDocument, conflictVersionId: null, preserved: false }, true],
    [{ outcome: "conflict", rev: 4 }, false],
    [{ outcome: "merged", rev: 4 }, false],
  ])("SaveReply %#", (value, ok) => {
    expect(valid(SaveReply, value)).toBe(ok);
  });

  it("a save needs its document", () => {
    expect(valid(SaveDraftRequest, { opId: "op-000001", baseRev: 0 })).toBe(false);
  });
});

describe("error envelope", () => {
  const envelope = (error: Record<string, unknown>) => ({ error: { code: "not_found", message: "gone", ...error } });

  it.each([
    [{}, true],
    [{ code: "teapot" }, false],
    [{ message: undefined }, false],
    [{ reason: "r".repeat(40) }, true],
    [{ reason: "r".repeat(41) }, false],
    [{ field: "f".repeat(41) }, false],
    [{ projectId: 0 }, false],
    [{ line: 0 }, false],
    [{ rev: 0, line: 1, projectId: 1 }, true],
  ])("%j", (error, ok) => {
    expect(valid(ErrorEnvelope, envelope(error))).toBe(ok);
  });

  it("drops unknown keys inside the error", () => {
    expect(ErrorEnvelope.parse(envelope({ trace: "x" })).error).not.toHaveProperty("trace");
  });
});

describe("books and trash", () => {
  it.each([
    [{}, ["Nothing to update."]],
    [{ title: "New" }, []],
    [{ description: "" }, []],
  ])("UpdateProjectRequest %j", (body, expected) => {
    expect(messages(UpdateProjectRequest, body)).toEqual(expected);
  });

  it("literal true fields refuse false", () => {
    expect(valid(DeleteProjectReply, { deleted: false, detachedPieces: 0 })).toBe(false);
    expect(valid(DeleteProjectReply, { deleted: true, detachedPieces: 0 })).toBe(true);
  });

  it("the trash listing needs deletedAt on every entry", () => {
    const { deletedAt: _dropped, ...summary } = replySamples.DocumentSummary;
    expect(valid(TrashListing, { drafts: [summary], projects: [] })).toBe(false);
    expect(valid(TrashListing, { drafts: [{ ...summary, deletedAt: null }], projects: [] })).toBe(false);
    expect(valid(TrashListing, { drafts: [], projects: [{ ...replySamples.Project, deletedAt: null }] })).toBe(false);
  });

  it.each([
    [[], false],
    [[1], true],
    [Array.from({ length: 500 }, (_, i) => i + 1), true],
    [Array.from({ length: 501 }, (_, i) => i + 1), false],
  ])("reorder of %# ids", (ids, ok) => {
    expect(valid(ReorderPiecesRequest, { orderedDraftIds: ids })).toBe(ok);
  });
});

describe("account", () => {
  const account = { apiCapabilities: ["projects"], serverTime: "2024-01-01T10:00:00Z" };
  it.each([
    [["projects", "some_future_word"], true],
    [["projects", ""], false],
    [["x".repeat(65)], false],
  ])("capabilities %j", (words, ok) => {
    expect(valid(Account, { ...account, apiCapabilities: words })).toBe(ok);
  });
});

describe("capabilities and book labels", () => {
  it("hasCapability matches the word exactly", () => {
    const account = { apiCapabilities: ["projects", "Craft"] };
    expect(hasCapability(account, "projects")).toBe(true);
    expect(hasCapability(account, "craft")).toBe(false);
  });

  it.each([
    ["story", "Prose book", "chapter"],
    ["poem_collection", "Poetry collection", "poem"],
    ["poem", "Poetry collection", "poem"],
  ])("%s", (kind, label, noun) => {
    expect(bookKindLabel(kind)).toBe(label);
    expect(pieceNoun(kind)).toBe(noun);
  });
});

describe("browser sign-in requests", () => {
  const start = {
    method: "magic_link",
    email: "ada.l'ovelace+desk@mail.example.org",
    callback: "lumeno://auth/callback",
    challenge: "A".repeat(43),
    challengeMethod: "S256",
  };

  it.each([
    ["as given", {}, true],
    ["local part ending in an apostrophe", { email: "ada'@mail.example.org" }, false],
    ["first run of the local part ending in an apostrophe", { email: "o'.neil@example.com" }, false],
    ["middle run ending in an apostrophe", { email: "a.b'.c@example.com" }, false],
    ["apostrophes inside every run", { email: "o'n.o'b@example.com" }, true],
    ["two dots in a row", { email: "ada..l@mail.example.org" }, false],
    ["domain label starting with a hyphen", { email: "ada@-mail.example" }, false],
    ["last label not letters", { email: "ada@mail.e1" }, false],
    ["254 characters", { email: `${"a".repeat(245)}@mail.org` }, true],
    ["255 characters", { email: `${"a".repeat(246)}@mail.org` }, false],
    ["42-character challenge", { challenge: "A".repeat(42) }, false],
    ["challenge with padding", { challenge: `${"A".repeat(42)}=` }, false],
    ["plain challenge method", { challengeMethod: "plain" }, false],
  ])("magic link: %s", (_, change, ok) => {
    expect(valid(NativeStartRequest, { ...start, ...change })).toBe(ok);
  });

  it("names the refused callback", () => {
    expect(messages(NativeStartRequest, { ...start, callback: "https://evil.example/callback" })).toEqual([
      "callback target is not on the allow-list",
    ]);
  });

  it("the google start carries no e-mail", () => {
    const { email: _dropped, ...google } = { ...start, method: "google" };
    expect(valid(NativeStartRequest, google)).toBe(true);
    expect(valid(NativeStartRequest, { ...google, email: start.email })).toBe(false);
  });

  it.each([
    [{ code: "c".repeat(16), verifier: "v".repeat(43) }, true],
    [{ code: "c".repeat(15), verifier: "v".repeat(43) }, false],
    [{ code: "c".repeat(16), verifier: "v".repeat(129) }, false],
    [{ code: "c".repeat(16), verifier: `${"v".repeat(42)}.` }, false],
  ])("exchange %#", (body, ok) => {
    expect(valid(NativeExchangeRequest, body)).toBe(ok);
  });
});
