/// What the desk page does when the stored draft changes. Pure: the page gathers the inputs and
/// performs the plan.

import { clampTitle } from "../../writing-core";
import { classifyIncoming } from "../../editor";
import { titleFieldText } from "../../screen-kit";

export type StoreUpdateInputs = {
  storedTitle: string;
  storedBody: unknown;
  supported: boolean;
  /// The editor's document, or null while there is no editor.
  onScreen: unknown | null;
  knownStore: unknown;
  pending: boolean;
  committing: boolean;
  titleField: string;
  /// The writer's caret is in the title input.
  titleFocused: boolean;
};

export type StoreUpdatePlan = {
  /// The text the title field is to show, when it changes.
  titleField: string | null;
  /// `hold`: keystrokes are unsent or in flight, so nothing changes. `seed`: no live editor;
  /// the controller takes the stored words. The rest follow `classifyIncoming`.
  action: "hold" | "seed" | "already-known" | "own-echo" | "adopt";
};

function nextTitleField(inputs: StoreUpdateInputs): string | null {
  const stored = titleFieldText(inputs.storedTitle);
  if (inputs.titleField === stored) return null;
  // The store holds the writer's own title, trimmed: replacing the field while they type in it
  // would eat the space they just typed before their next word.
  if (inputs.titleFocused && clampTitle(inputs.titleField) === clampTitle(inputs.storedTitle)) return null;
  return stored;
}

export function storeUpdatePlan(inputs: StoreUpdateInputs): StoreUpdatePlan {
  if (inputs.pending || inputs.committing) return { titleField: null, action: "hold" };
  const titleField = nextTitleField(inputs);
  if (inputs.onScreen === null || !inputs.supported) return { titleField, action: "seed" };
  const decision = classifyIncoming({
    incoming: inputs.storedBody,
    onScreen: inputs.onScreen,
    knownStore: inputs.knownStore,
    handoverPending: false,
    handoverCommitting: false,
  });
  return { titleField, action: decision === "holding-keystrokes" ? "hold" : decision };
}
