/// The passage-note state of one desk page: the note shown, its error row, the request in
/// flight and whether the current selection's note would be a replay.
///
/// The desk page owns one controller per draft and tells it when the selection's text changes;
/// the controller asks `DeskTools` and publishes each new state to its listeners.

import type { PassageFeedback } from "../../contract";
import type { PassageSelection } from "../../editor/analysis";
import { toolRunSentence, type CheckedToolResult } from "../../session";
import type { DeskTools } from "./deskTools";
import { passageLengthSentence } from "./passageRules";

export interface PassageNote {
  run: CheckedToolResult<PassageFeedback>;
  passage: PassageSelection;
}

export interface PassageNoteState {
  note: PassageNote | null;
  error: string | null;
  pending: boolean;
  replayed: boolean;
}

export const INITIAL_PASSAGE_NOTE_STATE: PassageNoteState = Object.freeze({
  note: null,
  error: null,
  pending: false,
  replayed: false,
});

export interface PassageNoteController {
  getState(): PassageNoteState;
  subscribe(listener: () => void): () => void;
  /// Asks for a note on the passage; ignored with no passage or while a request is in flight.
  request(passage: PassageSelection | null): Promise<void>;
  /// The selection's text changed (null: nothing usable is selected).
  selectionChanged(text: string | null): void;
  dismiss(): void;
}

type NoteTools = Pick<DeskTools, "requestPassageNote" | "passageReplayed">;

export function createPassageNoteController(tools: () => NoteTools): PassageNoteController {
  let state = INITIAL_PASSAGE_NOTE_STATE;
  let selectionText: string | null = null;
  // Bumped on every selection change, so a replay answer for an older selection is dropped.
  let selectionStamp = 0;
  const listeners = new Set<() => void>();

  function patch(change: Partial<PassageNoteState>): void {
    const next = { ...state, ...change };
    if ((Object.keys(change) as (keyof PassageNoteState)[]).every((key) => next[key] === state[key])) return;
    state = next;
    for (const listener of listeners) listener();
  }

  return {
    getState: () => state,

    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    async request(passage) {
      if (passage === null || state.pending) return;
      const tooLong = passageLengthSentence(passage.text);
      if (tooLong !== null) {
        patch({ error: tooLong });
        return;
      }
      const asked = { text: passage.text, lineStart: passage.lineStart, lineEnd: passage.lineEnd };
      patch({ error: null, pending: true });
      try {
        const run = await tools().requestPassageNote({ lineStart: asked.lineStart, lineEnd: asked.lineEnd }, asked.text);
        // The replay mark describes the current selection; it is only this note's when the
        // writer still has the same words selected.
        patch({ note: { run, passage: asked }, ...(run.cached && selectionText === asked.text ? { replayed: true } : {}) });
      } catch (error) {
        patch({ error: toolRunSentence(error) });
      } finally {
        patch({ pending: false });
      }
    },

    selectionChanged(text) {
      if (text === selectionText) return;
      selectionText = text;
      const stamp = ++selectionStamp;
      patch({ error: null });
      if (text === null) {
        patch({ replayed: false });
        return;
      }
      tools()
        .passageReplayed(text)
        .then(
          (replayed) => {
            if (stamp === selectionStamp) patch({ replayed });
          },
          () => {
            // Not knowing whether a note is cached only leaves the plain label.
            if (stamp === selectionStamp) patch({ replayed: false });
          },
        );
    },

    dismiss() {
      patch({ note: null });
    },
  };
}
