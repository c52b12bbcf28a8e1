/// How the desk page treats an update of the stored draft against what is on screen. Pure: reads
/// no editor or engine state; the page gathers the inputs.

import { z } from "zod";

import { jsonEqual } from "../contract";

export const IncomingDecision = z.enum(["holding-keystrokes", "already-known", "adopt", "own-echo"]);
export type IncomingDecision = z.infer<typeof IncomingDecision>;

export type IncomingInputs = {
  /// The stored draft's body.
  incoming: unknown;
  /// The editor's current document.
  onScreen: unknown;
  /// The last stored body the page adopted or recognised.
  knownStore: unknown;
  handoverPending: boolean;
  handoverCommitting: boolean;
};

/// First match wins: unsent or in-flight keystrokes hold every update back; a body already seen
/// changes nothing; other words than the screen's are adopted; the screen's own words coming
/// back from the store are recognised as its echo.
export function classifyIncoming(inputs: IncomingInputs): IncomingDecision {
  if (inputs.handoverPending || inputs.handoverCommitting) return "holding-keystrokes";
  if (jsonEqual(inputs.incoming, inputs.knownStore)) return "already-known";
  if (!jsonEqual(inputs.incoming, inputs.onScreen)) return "adopt";
  return "own-echo";
}
