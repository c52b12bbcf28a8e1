/// The sheet's poetry furniture below the editor: the form's ghost hints, the measuring element
/// the layout reads, the gutter lane and the per-word correction dialog.

import { useCallback } from "react";
import type { EditorView } from "prosemirror-view";

import { GhostHints, ghostHints, GutterLane, type CraftAnalysisState } from "../../editor";
import { Modal } from "../../screen-kit";
import { LazySyllableCorrectionDialog } from "../app/firstUse";
import type { ScreenWordsStore } from "./screenWords";
import type { DeskGutterState } from "./useDeskGutter";
import { useScreenWords } from "./useScreenWords";

export type DeskGutterProps = {
  gutter: DeskGutterState;
  editor: EditorView | null;
  isPoem: boolean;
  screen: ScreenWordsStore;
  online: boolean;
  craft: CraftAnalysisState;
};

function writtenLines(text: string): number {
  return text.split("\n").filter((line) => line.trim() !== "").length;
}

export function DeskGutter({ gutter, editor, isPoem, screen, online, craft }: DeskGutterProps) {
  const scaffold = isPoem ? craft.scaffolds?.find((candidate) => candidate.slug === craft.formSlug) : undefined;
  // Only a form's hints read the words, and only how many lines are written.
  const written = useScreenWords(screen, (words) => (scaffold ? writtenLines(words.text) : 0));
  const hints = scaffold ? ghostHints(scaffold.lineTemplate, written) : null;
  const { layout, cells, caretLine, correction } = gutter;
  const caretCell = caretLine !== null && cells.some((cell) => cell.line === caretLine + 1) ? caretLine + 1 : null;
  const correctionCell = correction === null ? undefined : cells.find((cell) => cell.line === correction.line);
  const backToEditor = useCallback(() => editor?.focus(), [editor]);

  return (
    <>
      {hints && <GhostHints hints={hints.visible} more={hints.more} />}
      <div ref={gutter.measureRef} className="writing__measure" aria-hidden="true" />
      {gutter.shows && (
        <GutterLane
          cells={cells}
          form={layout.form}
          edge={layout.laneEdge}
          width={layout.laneWidth}
          focusLine={caretCell}
          onOpen={gutter.openCorrection}
          onMeasure={gutter.onLaneMeasure}
          onLeave={backToEditor}
        />
      )}
      {correction !== null && correctionCell !== undefined && (
        <LazySyllableCorrectionDialog
          line={correction.line}
          analysis={correctionCell.analysis}
          anchor={correction.anchor}
          online={online}
          onSave={craft.setScansion}
          onClose={gutter.closeCorrection}
          frame={Modal}
        />
      )}
    </>
  );
}
