/// The per-word correction dialog of one gutter line: the writer steps a word's syllable count up
/// or down, or resets it, and the count is stored for that word throughout the draft.

import { useEffect, useRef, useState } from "react";

import type { ScannedWord, ScansionLine } from "../../contract";
import { NEEDS_CONNECTION } from "./craftRegionState";
import { correctionRows, stepAllowed, type CorrectionRow, type LocalCorrection } from "./correctionRows";
import { DialogFrame, type DialogFrameComponent } from "./DialogFrame";
import { CORRECTION_DIALOG_WIDTH, placeCorrectionDialog, type CorrectionAnchor } from "./placeCorrectionDialog";
import { syllableCountSentence } from "./syllableSentences";

export const CORRECTION_FAILED = "That correction didn't save — try again in a moment.";

export type SyllableCorrectionDialogProps = {
  line: number;
  analysis: ScansionLine;
  /// The line's top and bottom and the lane's left edge, in viewport pixels.
  anchor: CorrectionAnchor;
  online: boolean;
  /// Stores a count for a word, or removes its correction when null.
  onSave: (word: string, syllables: number | null) => Promise<unknown>;
  onClose: () => void;
  /// The status line's top edge in viewport pixels, when known; the dialog stays above it.
  statusLineTop?: number | null;
  /// The dialog frame to draw in; a small frame of this module when not given.
  frame?: DialogFrameComponent;
};

/// Corrections saved in this dialog, valid only for the analysed words they were saved against.
type LocalCorrections = { words: readonly ScannedWord[]; byKey: ReadonlyMap<string, LocalCorrection> };

const NO_CORRECTIONS: ReadonlyMap<string, LocalCorrection> = new Map();

function viewportSize() {
  return { width: window.innerWidth, height: window.innerHeight };
}

export function SyllableCorrectionDialog(props: SyllableCorrectionDialogProps) {
  const { line, analysis, anchor, online, onSave, onClose } = props;
  const Frame = props.frame ?? DialogFrame;
  const [local, setLocal] = useState<LocalCorrections>({ words: analysis.words, byKey: NO_CORRECTIONS });
  const [saving, setSaving] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [announcement, setAnnouncement] = useState("");
  const [viewport, setViewport] = useState(viewportSize);
  const savingRef = useRef(false);
  const wordsRef = useRef(analysis.words);
  wordsRef.current = analysis.words;
  const contentRef = useRef<HTMLDivElement>(null);

  // A new analysis of the line carries the service's counts, which replace every local one.
  const corrections = local.words === analysis.words ? local.byKey : NO_CORRECTIONS;
  const rows = correctionRows(analysis.words, corrections);

  useEffect(() => {
    contentRef.current?.closest<HTMLElement>('[role="dialog"]')?.scrollIntoView?.({ block: "nearest" });
  }, []);

  useEffect(() => {
    const onResize = () => setViewport(viewportSize());
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  async function save(row: CorrectionRow, syllables: number | null) {
    if (!online || savingRef.current) return;
    savingRef.current = true;
    setSaving(row.key);
    setError(null);
    try {
      await onSave(row.word, syllables);
      const words = wordsRef.current;
      setLocal((now) => {
        const byKey = new Map(now.words === words ? now.byKey : NO_CORRECTIONS);
        if (syllables === null) byKey.delete(row.key);
        else byKey.set(row.key, { syllables, overridden: true });
        return { words, byKey };
      });
      if (syllables !== null) setAnnouncement(syllableCountSentence(row.word, syllables));
    } catch {
      // The count stays as it was; the writer is told in the dialog and may try again.
      setError(CORRECTION_FAILED);
    } finally {
      savingRef.current = false;
      setSaving(null);
    }
  }

  const placement = placeCorrectionDialog(anchor, viewport, props.statusLineTop ?? null);
  const style = {
    position: "fixed" as const,
    width: CORRECTION_DIALOG_WIDTH,
    padding: "14px 16px",
    ...placement,
  };

  return (
    <Frame label="Correct syllable counts" className="dialog scansion" style={style} onClose={onClose}>
      <div ref={contentRef} className="scansion__body">
        <div className="scansion__head">
          <p className="scansion__eyebrow">Syllables, by word</p>
          <button type="button" className="scansion__close" aria-label="Close" onClick={onClose}>
            ✕
          </button>
        </div>
        <p className="visually-hidden">Line {line}</p>
        <ul className="scansion__rows">
          {rows.map((row) => {
            const disabled = !online || saving === row.key;
            return (
              <li key={row.key} className="scansion__row">
                <span className="scansion__word">
                  <span className="scansion__text">{row.word}</span>
                  <span className="scansion__sub">{row.sub}</span>
                </span>
                {row.overridden && (
                  <button type="button" className="text-button scansion__reset" disabled={disabled} onClick={() => void save(row, null)}>
                    Reset
                  </button>
                )}
                <span className="scansion__stepper">
                  <button
                    type="button"
                    className="scansion__step"
                    aria-label={`Fewer syllables for ${row.word}`}
                    disabled={disabled || !stepAllowed(row.syllables, -1)}
                    onClick={() => void save(row, row.syllables - 1)}
                  >
                    −
                  </button>
                  <span className="scansion__count">{row.syllables}</span>
                  <button
                    type="button"
                    className="scansion__step"
                    aria-label={`More syllables for ${row.word}`}
                    disabled={disabled || !stepAllowed(row.syllables, 1)}
                    onClick={() => void save(row, row.syllables + 1)}
                  >
                    +
                  </button>
                </span>
              </li>
            );
          })}
        </ul>
        {!online && <p className="scansion__note">{NEEDS_CONNECTION}</p>}
        {error !== null && (
          <p className="error-line" role="alert">
            {error}
          </p>
        )}
        <p className="scansion__foot">Corrections apply to this word everywhere in this draft.</p>
        <p className="visually-hidden" aria-live="polite">
          {announcement}
        </p>
      </div>
    </Frame>
  );
}
