/// The close flow's question while some drafts' words could not be stored on this device: the
/// words are in memory only, so a close would end them. The writer keeps the window (to make
/// room, or to copy the words somewhere safe) or closes and loses them.

import { useEffect, useRef, useState } from "react";

import type { CloseQuestion as Ask } from "../../writing-core/provider/engineContext";
import { useLiveEngine } from "../../writing-core/provider/useLiveEngine";
import { ConfirmDialog } from "../../screen-kit/ConfirmDialog";

export const CLOSE_QUESTION_TEXT = {
  title: "Close and lose words not saved on this device?",
  keep: "Keep it open",
  close: "Close and lose them",
} as const;

export function closeQuestionSentence(drafts: number): string {
  const which = drafts === 1 ? "1 draft has words" : `${drafts} drafts have words`;
  return `${which} that could not be saved on this device. If Lumeno closes now, they are lost. Keep it open and they are saved once the device has room again; you can also copy them somewhere safe.`;
}

type Asked = { drafts: number; answered: Promise<boolean>; answer: (close: boolean) => void };

export function CloseQuestion() {
  const { registerCloseQuestion } = useLiveEngine();
  const [shown, setShown] = useState<Asked | null>(null);
  const asked = useRef<Asked | null>(null);

  useEffect(() => {
    const ask: Ask = (drafts) => {
      // A second close while the question shows waits for the same answer: the writer is asked once.
      const open = asked.current;
      if (open !== null) {
        const counted = { ...open, drafts };
        asked.current = counted;
        setShown(counted);
        return open.answered;
      }
      let answer: (close: boolean) => void = () => undefined;
      const answered = new Promise<boolean>((resolve) => {
        answer = resolve;
      });
      const next = { drafts, answered, answer };
      asked.current = next;
      setShown(next);
      return answered;
    };
    const unregister = registerCloseQuestion(ask);
    return () => {
      unregister();
      // A flow still waiting keeps the window: nothing is left here to answer it.
      asked.current?.answer(false);
      asked.current = null;
    };
  }, [registerCloseQuestion]);

  const answer = (close: boolean) => {
    asked.current?.answer(close);
    asked.current = null;
    setShown(null);
  };

  return (
    <ConfirmDialog
      open={shown !== null}
      title={CLOSE_QUESTION_TEXT.title}
      confirmLabel={CLOSE_QUESTION_TEXT.close}
      cancelLabel={CLOSE_QUESTION_TEXT.keep}
      onConfirm={() => answer(true)}
      onCancel={() => answer(false)}
    >
      {shown !== null && <p>{closeQuestionSentence(shown.drafts)}</p>}
    </ConfirmDialog>
  );
}
