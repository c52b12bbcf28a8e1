/// The workshop's message box: grows with its text, sends on Cmd or Ctrl with Enter, and turns
/// into a Stop button while a reply streams.

import { useId, useLayoutEffect, useRef, type KeyboardEvent, type RefObject } from "react";
import { canSend, composerCounter, composerHint } from "./composerRules";

export const COMPOSER_MAX_HEIGHT_PX = 168;

export interface ChatComposerProps {
  value: string;
  onChange: (value: string) => void;
  onSend: () => void;
  onStop: () => void;
  placeholder: string;
  composeLabel: string;
  sendLabel: string;
  maxChars: number;
  streaming: boolean;
  busy: boolean;
  disabledReason: string | null;
  textareaRef?: RefObject<HTMLTextAreaElement | null>;
}

export function ChatComposer(props: ChatComposerProps) {
  const { value, onChange, onSend, onStop, placeholder, composeLabel, sendLabel, maxChars, streaming, busy, disabledReason, textareaRef } = props;
  const ownBox = useRef<HTMLTextAreaElement>(null);
  const boxRef = textareaRef ?? ownBox;
  const boxId = useId();
  const helpId = useId();
  const sendable = canSend({ value, maxChars, streaming, busy, disabledReason });
  const counter = composerCounter(value.length, maxChars);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    box.style.height = "auto";
    box.style.height = `${Math.min(box.scrollHeight, COMPOSER_MAX_HEIGHT_PX)}px`;
  }, [value, boxRef]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    if (!event.metaKey && !event.ctrlKey) return;
    event.preventDefault();
    if (sendable) onSend();
  };

  return (
    <div className="composer">
      <label className="visually-hidden" htmlFor={boxId}>
        {composeLabel}
      </label>
      <textarea
        id={boxId}
        ref={boxRef}
        className="composer__box"
        rows={2}
        value={value}
        placeholder={placeholder}
        disabled={streaming}
        aria-describedby={helpId}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="composer__foot">
        <p id={helpId} className={disabledReason ? "composer__blocked" : "composer__hint"}>
          {disabledReason ?? composerHint()}
        </p>
        {counter && <span className={counter.over ? "composer__counter composer__counter--over" : "composer__counter"}>{counter.text}</span>}
        {streaming ? (
          <button type="button" className="composer__send" onClick={onStop}>
            Stop
          </button>
        ) : (
          <button type="button" className="composer__send" disabled={!sendable} onClick={onSend}>
            {sendLabel}
          </button>
        )}
      </div>
    </div>
  );
}
