/// The desk's views of the words on screen: the status line that counts them and the read-only
/// text of a draft the editor cannot hold. Each follows the words itself, so a keystroke renders
/// them again without the page around them.

import { StatusLine, type StatusLineProps } from "../../screen-kit/status";
import type { ScreenWordsStore } from "./screenWords";
import { useScreenWords } from "./useScreenWords";

export type DeskStatusLineProps = Omit<StatusLineProps, "text" | "words"> & { screen: ScreenWordsStore };

export function DeskStatusLine({ screen, ...props }: DeskStatusLineProps) {
  const text = useScreenWords(screen, (words) => words.text);
  const words = useScreenWords(screen, (words) => words.words);
  return <StatusLine {...props} text={text} words={words} />;
}

export function ReadOnlyScreenText({ screen }: { screen: ScreenWordsStore }) {
  const text = useScreenWords(screen, (words) => words.text);
  return <div className="writing__readonly read-only-text">{text}</div>;
}
