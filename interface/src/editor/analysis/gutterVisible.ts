/// Whether the syllable gutter shows beside the open draft. Pure.

import type { DocumentKind } from "../../contract";
import type { CapabilityState } from "../../session/accountState";

export type GutterVisibilityInput = {
  gutterOn: boolean;
  kind: DocumentKind;
  /// The desk page is locked.
  readOnly: boolean;
  /// The `craft` capability.
  capability: CapabilityState;
  overCap: boolean;
  /// The last analysis was refused as `unsupported_kind`.
  unsupportedKind: boolean;
  hasAnalysis: boolean;
};

export function gutterVisible(input: GutterVisibilityInput): boolean {
  return (
    input.gutterOn &&
    input.kind === "poem" &&
    !input.readOnly &&
    input.capability !== "absent" &&
    !input.overCap &&
    !input.unsupportedKind &&
    input.hasAnalysis
  );
}
