/// The desk page's editor controller: created once per page, committing into the engine, with the
/// page's open lease and its hand-over registration held from mount to the final commit. It
/// follows the body limit the account gives.

import { useLayoutEffect, useRef, useState } from "react";

import type { DocJson, DocumentKind, Rev } from "../../contract";
import { createEditorController, handOverEdits, type EditorCommit, type EditorController, type EditorScheduler } from "../../editor";
import type { EngineContextValue } from "../../writing-core/provider";
import type { HandOver } from "../library";
import type { ShellGone } from "../../screen-kit/shellContext";

export type DeskControllerInputs = {
  localId: string;
  kind: DocumentKind;
  bodyLimit: number;
  title: string;
  contentJson: DocJson;
  readOnly: boolean;
  serverRev: Rev | null;
  engine: Pick<EngineContextValue, "edit" | "storedDocument" | "openLease">;
  registerHandOver: ShellGone["registerHandOver"];
  scheduler?: EditorScheduler;
};

export type DeskController = {
  controller: EditorController;
  pending: boolean;
  committing: boolean;
  saveFailed: boolean;
  overLimit: boolean;
  /// Clears the over-limit flag: the body changed since the refusal.
  bodyChanged(): void;
  /// The revision the held words were typed on; the store update moves it.
  typedOnRev: { current: Rev | null };
  handOver: HandOver;
};

/// A flag kept both for rendering and for callbacks that run outside a render.
function useFlag(initial: boolean): [boolean, { current: boolean }, (value: boolean) => void] {
  const [value, setValue] = useState(initial);
  const ref = useRef(initial);
  const set = (next: boolean) => {
    ref.current = next;
    setValue(next);
  };
  return [value, ref, set];
}

export function useDeskController(inputs: DeskControllerInputs): DeskController {
  const [pending, , setPending] = useFlag(false);
  const [committing, , setCommitting] = useFlag(false);
  const [saveFailed, saveFailedRef, setSaveFailed] = useFlag(false);
  const [overLimit, overLimitRef, setOverLimit] = useFlag(false);
  const typedOnRev = useRef<Rev | null>(inputs.serverRev);
  const latest = useRef(inputs);
  latest.current = inputs;

  const [controller] = useState(() => {
    const commit = async (words: EditorCommit): Promise<boolean> => {
      const { engine, localId } = latest.current;
      // Words over the limit are written only into a draft in conflict, where the writer is
      // shortening them; anywhere else the controller holds them and tries again.
      // Never throws, so the controller's commits never reject: a failure is answered with
      // false, the controller retries, and the banner tells the writer.
      try {
        if (words.overLimitOwed === true) {
          const stored = await engine.storedDocument(localId);
          if (stored?.syncState !== "conflict") return false;
        }
        await engine.edit(localId, { title: words.title, contentJson: words.contentJson }, { typedOnRev: typedOnRev.current });
      } catch {
        // The words stay on screen and in the controller.
        setSaveFailed(true);
        return false;
      }
      setSaveFailed(false);
      return true;
    };
    return createEditorController({
      localId: inputs.localId,
      kind: inputs.kind,
      bodyLimit: inputs.bodyLimit,
      title: inputs.title,
      contentJson: inputs.contentJson,
      readOnly: inputs.readOnly,
      commit,
      onPendingChange: setPending,
      onCommittingChange: setCommitting,
      onRefused: (reason) => {
        if (reason === "too_long") setOverLimit(true);
        if (reason === "disposed") setSaveFailed(true);
      },
      ...(inputs.scheduler ? { scheduler: inputs.scheduler } : {}),
    });
  });

  const [handOver] = useState(
    () => () => handOverEdits(controller, { overLimit: () => overLimitRef.current, saveFailed: () => saveFailedRef.current }),
  );

  // A new limit from the account, before paint, as the editor takes it: a refusal as too long
  // was for the old limit, and words it held go out once the new one admits them.
  const limitTaken = useRef(inputs.bodyLimit);
  useLayoutEffect(() => {
    if (limitTaken.current === inputs.bodyLimit) return;
    limitTaken.current = inputs.bodyLimit;
    if (overLimitRef.current) setOverLimit(false);
    controller.setBodyLimit(inputs.bodyLimit);
  }, [controller, inputs.bodyLimit]);

  // Before paint, so no keystroke can reach a disposed controller; revived because a remount of
  // the same page (StrictMode) runs the leaving step once before.
  useLayoutEffect(() => {
    const { engine, localId, registerHandOver } = latest.current;
    controller.revive();
    const lease = engine.openLease(localId);
    const unregister = registerHandOver(localId, handOver);
    return () => {
      const final = controller.commitNow();
      controller.dispose();
      void lease.releaseAfter(final);
      unregister(final);
    };
  }, [controller, handOver]);

  return {
    controller,
    pending,
    committing,
    saveFailed,
    overLimit,
    bodyChanged: () => {
      if (overLimitRef.current) setOverLimit(false);
    },
    typedOnRev,
    handOver,
  };
}
