/// The one door to the interface's contract module: every record the stand-in checks or sends
/// is the interface's own schema, so the two can never drift apart.

export * from "../../../interface/src/contract/index";
// The sample replies the stand-in answers with; the interface's script never carries them.
export * from "../../../interface/src/contract/samples";
