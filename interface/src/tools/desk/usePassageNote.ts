/// One desk page's passage-note state and operations, bound to the open draft's `DeskTools`.
/// Answers arriving after the page has gone reach no listener, so they change nothing.

import { useRef, useState, useSyncExternalStore } from "react";
import { createPassageNoteController, type PassageNoteController, type PassageNoteState } from "./passageNoteController";
import { useDeskTools } from "./useDeskTools";

export interface PassageNoteBinding extends PassageNoteState {
  request: PassageNoteController["request"];
  selectionChanged: PassageNoteController["selectionChanged"];
  dismiss: PassageNoteController["dismiss"];
}

export function usePassageNote(): PassageNoteBinding {
  const tools = useDeskTools();
  const current = useRef(tools);
  current.current = tools;
  const [controller] = useState(() => createPassageNoteController(() => current.current));
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  return { ...state, request: controller.request, selectionChanged: controller.selectionChanged, dismiss: controller.dismiss };
}
