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
};

const TITLE_LABEL: Readonly<Record<DocumentKind, string>> = { poem: "Poem title", story: "Story title" };

export function DeskTitle({ kind, value, readOnly, focusRequest, onType, onFocusChange }: DeskTitleProps) {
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
      maxLength={TITLE_MAX_LENGTH}
      readOnly={readOnly}
      value={value}
      onChange={(event) => onType(truncateTitle(event.target.value))}
      onFocus={() => onFocusChange(true)}
      onBlur={() => onFocusChange(false)}
    />
  );
}
