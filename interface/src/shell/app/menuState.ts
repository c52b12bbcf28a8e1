/// The application menu's record, made from the shell's inputs. Pure.

import { sceneBreaksAllowed } from "../../contract";
import type { Paper } from "../../desktop/prefs";
import type { MenuState } from "../../desktop/menu";
import type { CapabilityState } from "../../session/accountState";
import type { LocalDocument } from "../../writing-core/records";
import { deleteGate } from "../../screen-kit/deleteGate";
import { isUnresolved } from "../library/flowSteps";
import type { ReviewAction } from "./commandHandlers";

const REVIEW_LABELS: Record<ReviewAction, string> = {
  rate: "Rate this draft",
  check: "Check this draft",
  analyze: "Analyze this draft",
};
export const READ_ALOUD_LABEL = "Read aloud";
export const READ_AGAIN_LABEL = "Text changed — read again";
const NEEDS_CONNECTION = "Needs a connection";

export interface MenuStateInputs {
  theme: Paper;
  open: LocalDocument | null;
  inspectorShown: boolean;
  capability: (word: string) => CapabilityState;
  online: boolean;
  gutterOn: boolean;
  rhymeColours: boolean;
  /// What the open desk page reports about its editor.
  desk: { editable: boolean; hasCells: boolean };
  /// Per review action, whether the reports controller offers it enabled for the open draft;
  /// null while there is no reports controller.
  reviewCells: Record<ReviewAction, boolean> | null;
  /// The reports controller's read-aloud gate for the open draft; null while there is none.
  readAloud: { changed: boolean; enabled: boolean } | null;
  revisionsReady: boolean;
  exportAllowed: boolean;
  exporting: boolean;
  trashBusy: boolean;
  trashServed: boolean;
  autoCheckUpdates: boolean;
}

export function shellMenuState(input: MenuStateInputs): MenuState {
  const { open, capability } = input;
  const served = (word: string) => capability(word) !== "absent";
  const gutterEnabled = open !== null && input.desk.editable && open.kind === "poem";
  const deletable =
    open !== null &&
    deleteGate({
      synced: open.id !== null,
      unresolved: isUnresolved(open),
      capability: capability("delete"),
      online: input.online,
      blockedReason: NEEDS_CONNECTION,
    }).canDelete;
  const review = (action: ReviewAction) => ({ label: REVIEW_LABELS[action], enabled: input.reviewCells?.[action] ?? false });

  return {
    theme: input.theme,
    hasOpenDocument: open !== null,
    openDocumentArchived: open?.archivedAt != null,
    inspectorOpen: input.inspectorShown,
    sceneBreak: open !== null && sceneBreaksAllowed(open.kind, capability("books")),
    passageNoteAvailable: served("passage_feedback"),
    submitReview:
      open === null || !served("submit_review") ? null : { rate: review("rate"), check: review("check"), analyze: review("analyze") },
    readAloud:
      open === null || !served("read_aloud")
        ? null
        : { label: input.readAloud?.changed ? READ_AGAIN_LABEL : READ_ALOUD_LABEL, enabled: input.readAloud?.enabled ?? false },
    gutter:
      open === null || !served("craft")
        ? null
        : {
            on: input.gutterOn,
            enabled: gutterEnabled,
            rhymeColours: { on: input.rhymeColours, enabled: gutterEnabled && input.gutterOn },
            scansionLine: input.desk.hasCells,
          },
    newItems: { newPoem: true, newStory: true, newProject: capability("projects") === "available" && input.online },
    pinVersion: open !== null && input.revisionsReady,
    exportPiece: open !== null && input.exportAllowed && !input.exporting,
    deletePiece: deletable && !input.trashBusy,
    trashServed: input.trashServed,
    regions: { progress: served("progress"), arc: served("arc") },
    autoCheckUpdates: input.autoCheckUpdates,
  };
}
