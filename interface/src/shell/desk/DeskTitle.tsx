/// The desk page's title input.

import { useEffect, useRef } from "react";

import { cutUtf16, TITLE_MAX_LENGTH, type DocumentKind } from "../../contract";
import type { FocusRequest } from "../../screen-kit/shellContext";

export type DeskTitleProps = {
  kind: DocumentKind;
  value: string;
  readOnly: boolean;
  /// The shell's latest title focus request, already narrowed to this draft.
  focusRequest: FocusRequest | null;
  onType: (title: string) => void;
  onFocusChange: (focused: boolean) => void;
  /// Enter: the writer is done with the title and goes on to the body.
  onEnter: () => void;
  /// Input that would take the title past its length; the field keeps what fits.
  onTooLong: () => void;
};

const TITLE_LABEL: Readonly<Record<DocumentKind, string>> = { poem: "Poem title", story: "Story title" };

export const TITLE_TOO_LONG_SENTENCE = `A title can be at most ${TITLE_MAX_LENGTH} characters.`;

/// What an edit from `previous` to `next` leaves when `next` is too long: the inserted text is
/// cut to the room left, the rest of the title stays whole, and the caret follows what went in.
/// Null when `next` fits.
export function fitTitle(previous: string, next: string, max = TITLE_MAX_LENGTH): { value: string; caret: number } | null {
  if (next.length <= max) return null;
  let start = 0;
  while (start < previous.length && start < next.length && previous[start] === next[start]) start += 1;
  let end = 0;
  while (end < previous.length - start && end < next.length - start && previous[previous.length - 1 - end] === next[next.length - 1 - end]) end += 1;
  const kept = cutUtf16(next.slice(start, next.length - end), Math.max(0, max - start - end));
  const value = cutUtf16(next.slice(0, start) + kept + next.slice(next.length - end), max);
  return { value, caret: Math.min(start + kept.length, value.length) };
}

export function DeskTitle({ kind, value, readOnly, focusRequest, onType, onFocusChange, onEnter, onTooLong }: DeskTitleProps) {
  const input = useRef<HTMLInputElement>(null);
  const token = focusRequest?.token ?? null;

  useEffect(() => {
    if (token === null) return;
    input.current?.focus();
    input.current?.select();
  }, [token]);

  return (
    <input
      ref={input}
      className="writing__title"
      type="text"
      placeholder="Untitled"
      aria-label={TITLE_LABEL[kind]}
      readOnly={readOnly}
      value={value}
      onChange={(event) => {
        // The field has no length cap of its own: one would drop the text without a word.
        const fitted = fitTitle(value, event.target.value);
        if (fitted === null) {
          onType(event.target.value);
          return;
        }
        // Written into the field first, so the controlled value matches it and the caret stays
        // after what went in rather than jumping to the end.
        event.target.value = fitted.value;
        event.target.setSelectionRange(fitted.caret, fitted.caret);
        onType(fitted.value);
        onTooLong();
      }}
      onKeyDown={(event) => {
        if (event.key !== "Enter" || event.nativeEvent.isComposing || event.shiftKey || event.altKey || event.ctrlKey || event.metaKey) return;
        event.preventDefault();
        onEnter();
      }}
      onFocus={() => onFocusChange(true)}
      onBlur={() => onFocusChange(false)}
    />
  );
}
