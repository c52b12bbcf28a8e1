/// The engine provider and its building blocks.

export { EngineProvider, type EngineProviderProps } from "./EngineProvider";
export { useEngine } from "./useEngine";
export { sameFields, useEngineState } from "./useEngineState";
export { useLiveEngine } from "./useLiveEngine";
export type { BeforeCloseHook, EngineContextValue, EngineState, EngineStatus } from "./engineContext";
export type { CloseTimers, EngineServices, PagePlatform, ProviderEngine, ShellWindow } from "./engineServices";
export { hostEngineServices } from "./hostEngineServices";
export { startSync } from "./startSync";
export { openLease, type OpenLease } from "./openLease";
export { KeepRegistry, type KeepResult } from "./keepRegistry";
export { editFollowingKeeps, MAX_KEEP_REROUTES } from "./editFollowingKeeps";
export { makeGuardedEdit, type DraftChange, type EditOptions, type GuardedEdit } from "./guardedEdit";
export { sortLibraryDocuments } from "./sortLibraryDocuments";
export { countWaitingToSend, isGoneOnServer } from "../listing";
export { whenCreated } from "../whenCreated";
