/// The editor surface: the per-kind editor kit and document rules, the controller that commits
/// typed words to the engine, and the hand-over before other actions.

export { countDocCharacters, limitAllows } from "./characterCount";
export { characterCount, characterCountKey } from "./characterLimit";
export { rootNodeCap, rootNodeCapKey, type EditorInputRefusal } from "./rootNodeCap";
export { classifyIncoming, IncomingDecision, type IncomingInputs } from "./classifyIncoming";
export { insertHardBreak, runEditorCommand, toggleBold, toggleHeading, toggleItalic } from "./commands";
export { COMMIT_DEBOUNCE_MS, COMMIT_MAX_WAIT_MS, commitDelay } from "./commitDelay";
export { docFromJson, docToJson } from "./docConversion";
export { editorCommandHandlers, type EditorCommandSources } from "./editorCommandHandlers";
export { EditorCommit, EditorRefusal } from "./editorCommit";
export { createEditorController, type EditorController, type EditorControllerOptions } from "./editorController";
export { editorKitFor, UNDO_DEPTH, UNDO_GROUP_DELAY_MS, type EditorKit } from "./editorKit";
export { platformScheduler, type EditorScheduler } from "./editorScheduler";
export { EditorSurface, type EditorSurfaceProps } from "./EditorSurface";
export { insertLineAtCaret, replaceDocTransaction } from "./editorTransactions";
export { commitThroughEdit, type EditChange, type EditOptions, type EditTarget, type EngineCommitOptions } from "./engineCommit";
export { handOverEdits, HandOverFailedError, HandOverFailureReason, type HandOverChecks } from "./handOver";
export { lastWordRange } from "./lastWordRange";
export { PLACEHOLDER_TEXT } from "./placeholder";
export { applyRhymeTint, lumenoRhymeTint, RhymeFamily, RhymeTintSpan, rhymeTintKey } from "./rhymeTint";
export { sceneBreakPaste, setSceneBreak } from "./sceneBreak";
export { HEADING_LEVELS, schemaForKind } from "./schema";
export { PREVENT_UPDATE_META, SEED_META } from "./transactionMeta";
export * from "./analysis";
