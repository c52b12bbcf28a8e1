/// What the status line shows for its inputs, item by item. Pure: reads no layout, engine or
/// editor state; the view decides only which of these fit.

import { bodyLimitFor, countWords, DOC_ROOT_MAX_ENTRIES, isAtLimit, parseTimestamp, type DocumentKind } from "../../contract";
import { countText, countedNoun, editTimeLabel, saveStateSentence, type TimeFormat } from "..";
import { displaySyncState, type DisplaySyncState, type LocalDocument } from "../../writing-core";

/// The poem aids the desk page reports to the line.
export interface StatusCraft {
  readonly kind: DocumentKind;
  readonly gutterOn: boolean;
  readonly formName: string | null;
  /// Null while the gutter has not counted the poem yet.
  readonly totalSyllables: number | null;
  readonly overCap: boolean;
}

/// The open book's figures on the book page.
export interface StatusProject {
  readonly pieceCount: number;
  readonly editedAt: string | null;
}

export interface StatusItemsInput {
  readonly doc?: LocalDocument | null;
  readonly text?: string;
  /// The number of words of `text`, where the page already counted them.
  readonly words?: number;
  readonly online?: boolean;
  readonly queueDepth?: number;
  readonly unsentKeystrokes?: boolean;
  readonly saveFailed?: boolean;
  readonly overLimit?: boolean;
  /// The editor refused a change that would have grown the draft past the library's line cap.
  readonly lineCapReached?: boolean;
  readonly bodyLimit?: number;
  readonly craft?: StatusCraft | null;
  readonly project?: StatusProject | null;
}

/// Each item's text, or null when it does not show. Order is the line's, left to right.
export interface StatusItems {
  readonly chip: DisplaySyncState | null;
  readonly save: string | null;
  readonly limit: string | null;
  readonly queue: string | null;
  readonly pieces: string | null;
  readonly form: string | null;
  readonly syllables: string | null;
  readonly words: string | null;
  readonly length: string | null;
  readonly edited: string | null;
  /// The limit or the queue shows: the line may then take two rows rather than lose them.
  readonly warning: boolean;
}

export const NOT_SAVED_HERE = "Not saved on this device";
export const SAVING_HERE = "Saving on this device…";

/// The edit time a draft shows: its own while it has unsent words, else the later of its own and
/// the service's, whichever of the two can be read.
export function shownEditTime(doc: LocalDocument): string {
  if (doc.dirty) return doc.editedAt;
  const updated = parseTimestamp(doc.updatedAt);
  if (updated === null) return doc.editedAt;
  const edited = parseTimestamp(doc.editedAt);
  if (edited === null || updated > edited) return doc.updatedAt;
  return doc.editedAt;
}

/// The items of the line for `input`, with edit times labelled against the day of `now`.
export function statusItems(input: StatusItemsInput, now: number = Date.now(), format: TimeFormat = {}): StatusItems {
  const doc = input.doc ?? null;
  const text = input.text ?? "";
  const online = input.online ?? true;
  const queueDepth = input.queueDepth ?? 0;
  const saveFailed = input.saveFailed ?? false;
  const craft = input.craft ?? null;
  const project = input.project ?? null;
  const limit = doc === null ? null : (input.bodyLimit ?? bodyLimitFor(doc.kind));
  const poem = craft !== null && craft.kind === "poem" ? craft : null;

  let save: string | null = null;
  if (doc !== null) {
    if (saveFailed) save = NOT_SAVED_HERE;
    else if (input.unsentKeystrokes) save = SAVING_HERE;
    else save = saveStateSentence(doc, online);
  }

  const atLimit = limit !== null && ((input.overLimit ?? false) || isAtLimit(text, limit));
  const atLineCap = doc !== null && (input.lineCapReached ?? false);
  const editTime = project !== null ? project.editedAt : doc !== null ? shownEditTime(doc) : null;
  const editLabel = editTime === null ? "" : editTimeLabel(editTime, now, format);

  const items = {
    chip: doc === null ? null : saveFailed ? "error" : displaySyncState(doc),
    save,
    limit: atLineCap
      ? `Limit reached (${countText(DOC_ROOT_MAX_ENTRIES)} ${doc.kind === "poem" ? "lines" : "paragraphs"})`
      : atLimit
        ? `Limit reached (${countText(limit)} characters)`
        : null,
    queue: queueDepth > 0 ? `${countText(queueDepth)} waiting to send` : null,
    pieces: project === null ? null : countedNoun(project.pieceCount, "piece"),
    form: poem !== null && poem.formName ? poem.formName : null,
    syllables:
      poem !== null && poem.gutterOn && !poem.overCap && poem.totalSyllables !== null
        ? countedNoun(poem.totalSyllables, "syllable")
        : null,
    words: doc === null ? null : countedNoun(input.words ?? countWords(text), "word"),
    length: limit === null ? null : `${countText(text.length)} / ${countText(limit)}`,
    edited: editLabel === "" ? null : `Edited ${editLabel}`,
  } satisfies Omit<StatusItems, "warning">;
  return { ...items, warning: items.limit !== null || items.queue !== null };
}
