/// The checks of a draft's record and of a queued operation as the library reads or stores
/// them, with the verdict and the record of `LocalDocument.safeParse` and `PendingOp.safeParse`.
/// A record of the shape this program writes (known fields only, no conflict, no last error) and
/// an operation of that shape are checked field by field and handed back as they are, with no
/// copy; anything else, every damaged record among it, goes to the schema, whose verdict and
/// reasons stand. A large library is almost all such plain records, and the schema's copy of each
/// was most of what validating it cost; a queued save, stored again at every commit, holds a long
/// draft's words.

import { DOC_ROOT_MAX_ENTRIES } from "../contract/docJson";
import { isTimestamp } from "../contract/time";
import { LocalDocument, PendingOp } from "./records";

const INT32_MAX = 2_147_483_647;

type Check = (value: unknown) => boolean;
type Fields = Readonly<Record<string, { check: Check; required: boolean }>>;

const integerIn = (min: number, max: number): Check => (value) =>
  typeof value === "number" && Number.isSafeInteger(value) && value >= min && value <= max;
const stringOf = (min: number, max: number): Check => (value) =>
  typeof value === "string" && value.length >= min && value.length <= max;
const nullable = (check: Check): Check => (value) => value === null || check(value);
const oneOf = (...allowed: string[]): Check => (value) => typeof value === "string" && allowed.includes(value);

const serverId = integerIn(1, INT32_MAX);
const rev = integerIn(0, INT32_MAX);
const localId = stringOf(1, 64);
const timestamp: Check = (value) => typeof value === "string" && isTimestamp(value);
const anyString: Check = (value) => typeof value === "string";
const boolean: Check = (value) => typeof value === "boolean";
const requiredOf = (fields: Fields) => Object.keys(fields).filter((key) => fields[key]!.required);

function isDocRoot(value: unknown): boolean {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const root = value as { type?: unknown; content?: unknown };
  return root.type === "doc" && Array.isArray(root.content) && root.content.length <= DOC_ROOT_MAX_ENTRIES;
}

/// Every field of a plain record with its check; `required` fields must be present.
const FIELDS: Fields = {
  id: { check: nullable(serverId), required: true },
  localId: { check: localId, required: true },
  kind: { check: oneOf("poem", "story"), required: true },
  title: { check: stringOf(0, 200), required: true },
  contentJson: { check: isDocRoot, required: true },
  body: { check: anyString, required: true },
  serverRev: { check: nullable(rev), required: true },
  dirty: { check: boolean, required: true },
  syncState: { check: oneOf("synced", "pending", "syncing", "conflict", "error"), required: true },
  // A conflict or a last error is rare and deep: the schema checks those records.
  conflict: { check: (value) => value === null, required: true },
  projectId: { check: nullable(serverId), required: true },
  formSlug: { check: nullable(stringOf(0, 64)), required: true },
  archivedAt: { check: nullable(timestamp), required: true },
  deletedAt: { check: nullable(timestamp), required: false },
  filingUpdatedAt: { check: nullable(timestamp), required: false },
  serverGoneAt: { check: nullable(timestamp), required: false },
  keptAs: { check: nullable(localId), required: false },
  adoptedRev: { check: nullable(rev), required: false },
  serverCreatedAt: { check: timestamp, required: false },
  clientId: { check: localId, required: false },
  pendingBaseRev: { check: nullable(rev), required: false },
  editedAt: { check: timestamp, required: true },
  updatedAt: { check: timestamp, required: true },
  lastError: { check: (value) => value === null, required: true },
};
const REQUIRED = requiredOf(FIELDS);

/// True when `value` is an object of exactly `fields` that passes every field's check.
function hasFields(value: unknown, fields: Fields, required: readonly string[]): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  for (const key of required) if (!Object.hasOwn(record, key)) return false;
  for (const key of Object.keys(record)) {
    const field = Object.hasOwn(fields, key) ? fields[key] : undefined;
    if (field === undefined || !field.check(record[key])) return false;
  }
  return true;
}

/// True when `value` is a record of the plain shape that passes every field's check.
function isPlainRecord(value: unknown): value is LocalDocument {
  return hasFields(value, FIELDS, REQUIRED);
}

const always = (check: Check) => ({ check, required: true });
const wordsTitle = stringOf(0, 200);

/// Each payload's fields by its type, all of them required.
const PAYLOAD_FIELDS: Readonly<Record<string, Fields>> = {
  create: { type: always(oneOf("create")), kind: always(oneOf("poem", "story")), title: always(wordsTitle), contentJson: always(isDocRoot) },
  save: { type: always(oneOf("save")), contentJson: always(isDocRoot), title: always(wordsTitle) },
  resolve: { type: always(oneOf("resolve")), choice: always(oneOf("keep_mine", "keep_server")), contentJson: always(isDocRoot), title: always(wordsTitle) },
  archive: { type: always(oneOf("archive")), archived: always(boolean) },
};

const isPlainPayload: Check = (value) => {
  if (typeof value !== "object" || value === null) return false;
  const type = (value as { type?: unknown }).type;
  const fields = typeof type === "string" && Object.hasOwn(PAYLOAD_FIELDS, type) ? PAYLOAD_FIELDS[type]! : undefined;
  return fields !== undefined && hasFields(value, fields, Object.keys(fields));
};

const OP_FIELDS: Fields = {
  opId: always((value) => typeof value === "string" && /^[A-Za-z0-9_-]{8,64}$/.test(value)),
  localId: always(localId),
  type: always(oneOf("create", "save", "resolve", "archive")),
  baseRev: always(nullable(rev)),
  payload: always(isPlainPayload),
  createdAt: always(timestamp),
  attempts: always(integerIn(0, Number.MAX_SAFE_INTEGER)),
  seq: always(integerIn(0, Number.MAX_SAFE_INTEGER)),
  refused: { check: boolean, required: false },
  mayHaveLanded: { check: boolean, required: false },
};
const OP_REQUIRED = requiredOf(OP_FIELDS);

/// True when `value` is an operation of the plain shape that passes every field's check.
function isPlainOp(value: unknown): value is PendingOp {
  return hasFields(value, OP_FIELDS, OP_REQUIRED) && (value.payload as { type: unknown }).type === value.type;
}

export type RecordCheck = { success: true; data: LocalDocument } | { success: false; error: unknown };

/// `LocalDocument.safeParse(value)`'s verdict and record; a plain record is handed back itself.
export function checkDocumentRecord(value: unknown): RecordCheck {
  if (isPlainRecord(value)) return { success: true, data: value };
  return LocalDocument.safeParse(value);
}

export type OpCheck = { success: true; data: PendingOp } | { success: false; error: unknown };

/// `PendingOp.safeParse(value)`'s verdict and operation; a plain operation is handed back itself.
export function checkPendingOp(value: unknown): OpCheck {
  if (isPlainOp(value)) return { success: true, data: value };
  return PendingOp.safeParse(value);
}
