/// The desk page's title input.

import { useEffect, useRef } from "react";

import { TITLE_MAX_LENGTH, truncateTitle, type DocumentKind } from "../../contract";
import type { FocusRequest } from "../shellContext";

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

/// The length the field would reach if `event` went in whole.
function lengthAfter(field: HTMLInputElement, event: InputEvent): number {
  const inserted = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
  const selected = (field.selectionEnd ?? field.value.length) - (field.selectionStart ?? field.value.length);
  return field.value.length - selected + inserted.length;
}

export function DeskTitle({ kind, value, readOnly, focusRequest, onType, onFocusChange, onEnter, onTooLong }: DeskTitleProps) {
  const input = useRef<HTMLInputElement>(null);
  const token = focusRequest?.token ?? null;
  const tooLong = useRef(onTooLong);
  tooLong.current = onTooLong;

  useEffect(() => {
    if (token === null) return;
    input.current?.focus();
    input.current?.select();
  }, [token]);

  // The field's own length cap drops what does not fit without a word; this tells the writer.
  // Composition is left alone: its text is not final until it ends.
  useEffect(() => {
    const field = input.current;
    if (field === null) return;
    const listen = (event: Event) => {
      if (field.readOnly || !(event instanceof InputEvent) || !event.inputType.startsWith("insert") || event.isComposing) return;
      if (event.inputType === "insertCompositionText") return;
      if (lengthAfter(field, event) > TITLE_MAX_LENGTH) tooLong.current();
    };
    field.addEventListener("beforeinput", listen);
    return () => field.removeEventListener("beforeinput", listen);
  }, []);

  return (
    <input
      ref={input}
      className="writing__title"
      type="text"
      placeholder="Untitled"
      aria-label={TITLE_LABEL[kind]}
      maxLength={TITLE_MAX_LENGTH}
      readOnly={readOnly}
      value={value}
      onChange={(event) => onType(truncateTitle(event.target.value))}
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
