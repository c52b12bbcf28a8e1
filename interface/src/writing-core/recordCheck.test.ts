import { describe, expect, it } from "vitest";
import { seededRandom } from "../testing/seededRandom";
import { checkDocumentRecord, checkPendingOp } from "./recordCheck";
import { LocalDocument, PendingOp } from "./records";
import { createOp, localDoc, saveOp, serverDoc, T0, T1 } from "./testing/fixtures";
import { words } from "./testing/harness";

/// A record with every optional field present.
const FULL = {
  ...localDoc({ id: 9, projectId: 4, formSlug: "sonnet", archivedAt: T1 }),
  deletedAt: null,
  filingUpdatedAt: T1,
  serverGoneAt: null,
  keptAs: "local-0002",
  adoptedRev: 3,
  serverCreatedAt: T0,
  clientId: "local-0001",
  pendingBaseRev: null,
};

/// Values a damaged or unusual field may hold.
const VALUES: unknown[] = [
  null, true, false, 0, -1, 1, 1.5, 2 ** 31 - 1, 2 ** 31, 2 ** 53, -0, "", "x", "x".repeat(64), "x".repeat(65),
  "x".repeat(200), "x".repeat(201), "poem", "story", "synced", "gone", T0, "2026-02-30T09:00:00.000Z", "2026-01-05",
  [], {}, { type: "doc", content: [] }, { type: "doc", content: [], extra: 1 }, { type: "doc" }, { type: "para", content: [] },
  { type: "doc", content: Array.from({ length: 8_000 }, () => ({ type: "paragraph" })) },
  { type: "doc", content: Array.from({ length: 8_001 }, () => ({ type: "paragraph" })) },
  words("other"), { kind: "network", at: T0 }, { kind: "nonsense", at: T0 },
];

type Verdict = { success: boolean; data?: unknown };

/// The check gives the schema's verdict and value.
const sameAsSchema = (schema: { safeParse(value: unknown): Verdict }, check: (value: unknown) => Verdict) => (value: unknown) => {
  const parsed = schema.safeParse(value);
  const checked = check(value);
  expect(checked.success).toBe(parsed.success);
  if (checked.success && parsed.success) expect(checked.data).toEqual(parsed.data);
};

const expectSameAsSchema = sameAsSchema(LocalDocument, checkDocumentRecord);

describe("checking a draft's record", () => {
  it.each([
    { name: "the fields every record has", value: localDoc() },
    { name: "every optional field", value: FULL },
    { name: "a record with unknown fields, which the schema drops", value: { ...localDoc(), shade: "blue" } },
    { name: "a conflict", value: { ...localDoc(), syncState: "conflict", conflict: { server: serverDoc(), mine: { contentJson: words("a"), title: "T", editedAt: T0 }, preserved: true, conflictVersionId: null, detectedAt: T1 } } },
    { name: "a last error", value: { ...localDoc(), lastError: { kind: "http_4xx", status: 422, code: null, at: T1 } } },
    { name: "a document root with keys of a newer editor", value: { ...localDoc(), contentJson: { type: "doc", content: [], version: 2 } } },
    { name: "a missing required field", value: (({ body: _body, ...rest }) => rest)(localDoc()) },
    { name: "an array", value: [localDoc()] },
    { name: "null", value: null },
    { name: "a key that names the prototype", value: JSON.parse(`{"__proto__":{"dirty":true},${JSON.stringify(localDoc()).slice(1)}`) as unknown },
  ])("agrees with the schema on $name", ({ value }) => expectSameAsSchema(value));

  it("hands a plain record back itself, with no copy", () => {
    const record = JSON.parse(JSON.stringify(FULL)) as unknown;
    expect(checkDocumentRecord(record)).toEqual({ success: true, data: record });
    expect((checkDocumentRecord(record) as { data: unknown }).data).toBe(record);
  });

  it("agrees with the schema on every field given every kind of value, and on seeded damage", () => {
    for (const base of [localDoc(), FULL]) {
      for (const key of new Set([...Object.keys(FULL), "unknown"])) {
        for (const value of VALUES) expectSameAsSchema({ ...base, [key]: value });
        const { [key]: _dropped, ...without } = base as Record<string, unknown>;
        expectSameAsSchema(without);
      }
    }
    const random = seededRandom(19);
    const keys = [...Object.keys(FULL), "unknown"];
    for (let round = 0; round < 600; round++) {
      const record: Record<string, unknown> = { ...(random() < 0.5 ? localDoc() : FULL) };
      const damages = 1 + Math.floor(random() * 3);
      for (let d = 0; d < damages; d++) {
        const key = keys[Math.floor(random() * keys.length)]!;
        if (random() < 0.15) delete record[key];
        else record[key] = VALUES[Math.floor(random() * VALUES.length)];
      }
      expectSameAsSchema(record);
    }
  });
});

/// Operations of every kind, with every optional field on one of them.
const OPS: unknown[] = [
  saveOp(),
  { ...saveOp({ refused: true, mayHaveLanded: false }), baseRev: null },
  createOp({ opId: "local-0001", attempts: 0 }),
  { ...saveOp(), type: "resolve", payload: { type: "resolve", choice: "keep_mine", contentJson: words("a"), title: "T" } },
  { ...saveOp(), type: "archive", baseRev: null, payload: { type: "archive", archived: true } },
];

/// Values a damaged or unusual field of an operation or its payload may hold.
const OP_VALUES: unknown[] = [
  ...VALUES, "op-save-0001", "short", "op save 0001", "x".repeat(8), "create", "save", "resolve", "archive", "keep_mine",
  "keep_server", 2 ** 53 - 1, { type: "archive", archived: true }, { type: "save", contentJson: words("b"), title: "T" },
];

const expectOpSameAsSchema = sameAsSchema(PendingOp, checkPendingOp);

describe("checking a queued operation", () => {
  it("hands a plain operation back itself, with no copy", () => {
    for (const op of OPS) {
      const plain = JSON.parse(JSON.stringify(op)) as unknown;
      expect((checkPendingOp(plain) as { data: unknown }).data).toBe(plain);
    }
  });

  it("agrees with the schema on every field and payload field given every kind of value, and on seeded damage", () => {
    for (const base of OPS as Record<string, unknown>[]) {
      expectOpSameAsSchema(base);
      expectOpSameAsSchema({ ...base, unknown: 1 });
      for (const key of new Set([...Object.keys(base), "refused", "mayHaveLanded"])) {
        for (const value of OP_VALUES) expectOpSameAsSchema({ ...base, [key]: value });
        const { [key]: _dropped, ...without } = base;
        expectOpSameAsSchema(without);
      }
      const payload = base.payload as Record<string, unknown>;
      for (const key of new Set([...Object.keys(payload), "kind", "choice", "archived", "unknown"])) {
        for (const value of OP_VALUES) expectOpSameAsSchema({ ...base, payload: { ...payload, [key]: value } });
        const { [key]: _dropped, ...without } = payload;
        expectOpSameAsSchema({ ...base, payload: without });
      }
    }
    const random = seededRandom(23);
    for (let round = 0; round < 600; round++) {
      const op = { ...(OPS[Math.floor(random() * OPS.length)] as Record<string, unknown>) };
      op.payload = { ...(op.payload as object) };
      const damages = 1 + Math.floor(random() * 3);
      for (let d = 0; d < damages; d++) {
        const payloadIsObject = typeof op.payload === "object" && op.payload !== null;
        const target = random() < 0.5 || !payloadIsObject ? op : (op.payload as Record<string, unknown>);
        const keys = [...Object.keys(target), "unknown"];
        const key = keys[Math.floor(random() * keys.length)]!;
        if (random() < 0.15) delete target[key];
        else target[key] = OP_VALUES[Math.floor(random() * OP_VALUES.length)];
      }
      expectOpSameAsSchema(op);
    }
    for (const odd of [null, [], "op", JSON.parse(`{"__proto__":{"seq":1},${JSON.stringify(saveOp()).slice(1)}`) as unknown]) expectOpSameAsSchema(odd);
  });
});
