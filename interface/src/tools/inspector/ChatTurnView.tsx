/// One turn of the workshop conversation: the writer's words, or the reader's reply as it waits,
/// streams, stops or stands finished.

import { MarkdownProse } from "../craft";
import { systemClipboard, useCopied, type WriteClipboard } from "../verdicts";

export type ChatTurnVariant = "user" | "reader" | "waiting" | "streaming" | "stopped";

export interface ChatTurnViewProps {
  variant: ChatTurnVariant;
  text: string;
  status?: string | undefined;
  writeClipboard?: WriteClipboard;
}

export function ChatTurnView({ variant, text, status, writeClipboard = systemClipboard }: ChatTurnViewProps) {
  const { copied, copy } = useCopied(writeClipboard);
  if (variant === "user") return <p className="chat-turn__user">{text}</p>;
  const inProgress = variant === "waiting" || variant === "streaming";
  return (
    <div className="chat-turn" aria-busy={inProgress || undefined} aria-live={inProgress ? "off" : undefined}>
      <p className="chat-turn__mark">READER</p>
      {variant === "waiting" && (
        <p className="chat-turn__waiting">
          <span className="chat-turn__busy" aria-hidden="true" />
          Reading…
        </p>
      )}
      {variant === "reader" && (
        <>
          <MarkdownProse text={text} className="chat-turn__reply" />
          <button type="button" className="chat-turn__copy" onClick={() => void copy(text)}>
            {copied ? "Copied" : "Copy"}
          </button>
        </>
      )}
      {variant === "streaming" && (
        <p className="chat-turn__plain">
          {text}
          <span className="chat-turn__caret" aria-hidden="true" />
        </p>
      )}
      {variant === "stopped" && <p className="chat-turn__plain">{text}</p>}
      {status && <p className="chat-turn__status">{status}</p>}
    </div>
  );
}
