/// The panel of a draft in conflict: both sides side by side, and the writer's choice of one.

import { useEffect, useRef, useState } from "react";

import { deviceLabel } from "../../contract/os";
import { jsonEqual } from "../../contract";
import type { LocalDocument } from "../../writing-core";
import { relativeTime } from "../../screen-kit";
import { KeepRefusedError } from "../library";
import { CONFLICT_TEXT, conflictSentences, cutNote, deviceWord, stillLongNote } from "./conflictCopy";
import { conflictView, type ConflictSide } from "./conflictView";
import { VersionCard } from "./VersionCard";

export type ConflictChoice = "keep_mine" | "keep_server";

export type ConflictPanelProps = {
  /// The draft; the panel shows nothing once its conflict is gone.
  doc: LocalDocument;
  bodyLimit: number;
  /// The open desk page of this draft reports that its editor is open for shortening.
  editorOpen?: boolean;
  onResolve: (choice: ConflictChoice) => Promise<unknown>;
};

type Note = { kind: "temporary" | "not_saved" } | { kind: "still_long"; measured: number | null };

function noteText(note: Note, device: string, limit: number): string {
  const sentences = conflictSentences(device);
  switch (note.kind) {
    case "temporary":
      return sentences.temporary;
    case "not_saved":
      return sentences.notSaved;
    case "still_long":
      return stillLongNote(limit);
  }
}

function BusyMark() {
  return <span className="busy" aria-hidden="true" />;
}

/// Shown by the app shell in its panel slot for the open draft in conflict; keyed by localId, so
/// what it remembers belongs to one draft.
export function ConflictPanel({ doc, bodyLimit, editorOpen = false, onResolve }: ConflictPanelProps) {
  const [running, setRunning] = useState<ConflictChoice | null>(null);
  const [note, setNote] = useState<Note | null>(null);
  const shortenedOnce = useRef(false);
  const lastBody = useRef(doc.contentJson);
  const conflict = doc.conflict;
  const view = conflict === null ? null : conflictView({ ...doc, conflict }, bodyLimit, editorOpen);
  if (view?.shorten) shortenedOnce.current = true;
  const length = view?.length ?? 0;

  useEffect(() => {
    if (jsonEqual(lastBody.current, doc.contentJson)) return;
    lastBody.current = doc.contentJson;
    setNote((current) => {
      if (current === null) return current;
      if (current.kind === "not_saved") return null;
      if (current.kind === "still_long" && current.measured !== length) return null;
      return current;
    });
  }, [doc.contentJson, length]);

  if (view === null) return null;

  const device = deviceWord();
  const sentences = conflictSentences(device);

  const choose = async (choice: ConflictChoice) => {
    if (running !== null) return;
    setNote(null);
    setRunning(choice);
    try {
      await onResolve(choice);
    } catch (error) {
      if (error instanceof KeepRefusedError && error.reason === "too_long") {
        setNote({ kind: "still_long", measured: error.measuredLength });
      } else if (error instanceof KeepRefusedError && error.reason === "not_saved" && shortenedOnce.current) {
        setNote({ kind: "not_saved" });
      } else {
        setNote({ kind: "temporary" });
      }
    } finally {
      setRunning(null);
    }
  };

  const now = Date.now();
  const card = (side: ConflictSide, label: string, newer: boolean) => (
    <VersionCard
      label={label}
      when={relativeTime(side.when, now)}
      newer={newer}
      title={side.title}
      lines={side.lines}
      empty={side.empty}
    />
  );
  const theirs = card(view.theirs, CONFLICT_TEXT.theirsLabel, view.theirsNewer);
  const mine = card(view.mine, deviceLabel(), false);

  return (
    <section className="conflict-panel" aria-label={CONFLICT_TEXT.panelLabel}>
      <header className="conflict-panel__head">
        <h2 className="conflict-panel__title">{CONFLICT_TEXT.heading}</h2>
        {view.shorten ? (
          <>
            <p className="conflict-panel__help">{sentences.overLimit}</p>
            {editorOpen && <p className="conflict-panel__help">{CONFLICT_TEXT.trimming}</p>}
          </>
        ) : (
          <p className="conflict-panel__help">{view.localOnly ? sentences.localOnly : CONFLICT_TEXT.bothSafe}</p>
        )}
      </header>
      <div className="conflict-panel__cards">
        {view.theirsNewer ? theirs : mine}
        {view.theirsNewer ? mine : theirs}
      </div>
      <footer className="conflict-panel__foot">
        {note !== null && (
          <p className="conflict-panel__note" role="alert">
            {noteText(note, device, bodyLimit)}
          </p>
        )}
        <button
          type="button"
          className="btn btn--filled"
          disabled={running !== null || view.shorten}
          onClick={() => void choose("keep_mine")}
        >
          {running === "keep_mine" && <BusyMark />}
          {CONFLICT_TEXT.keepMine}
        </button>
        {view.over && <p className="conflict-panel__meta">{cutNote(view.length, bodyLimit)}</p>}
        <button
          type="button"
          className="btn"
          disabled={running !== null || view.unpreserved || view.shorten}
          onClick={() => void choose("keep_server")}
        >
          {running === "keep_server" && <BusyMark />}
          {CONFLICT_TEXT.useTheirs}
        </button>
        {view.shorten && <p className="conflict-panel__meta">{sentences.cannotReplace}</p>}
        {view.localOnly && <p className="conflict-panel__meta">{sentences.onlyKept}</p>}
        <p className="conflict-panel__meta">{CONFLICT_TEXT.history}</p>
      </footer>
    </section>
  );
}
