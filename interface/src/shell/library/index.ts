/// Library operations: the trash, delete, conflict and gone-draft flows, and the book and
/// trash providers with the shell's hand-over registry.

export { moveBookToTrash, purgeBook, restoreBookFromTrash } from "./bookTrash";
export { keepMyVersion, keepServerVersion, type KeepMineSteps, type KeepServerSteps } from "./conflictKeeps";
export { deleteDraftForever, type DeleteForeverOutcome, type DeleteForeverSteps } from "./deleteDraftForever";
export { moveDraftToTrash, purgeTrashedDraft, restoreDraftFromTrash, type DraftTrashOutcome } from "./draftTrash";
export { GoneForeverError, KeepRefusedError, LibraryFlowError, type KeepRefusedReason, type LibraryFlowCode } from "./errors";
export { documentsByServerId, forgetIfSent, handOverAndFlush, isUnresolved } from "./flowSteps";
export {
  bookExists,
  closeGoneDraft,
  deleteGoneCopy,
  keepGoneAsNew,
  restoreFiling,
  type BookFiling,
  type CloseGoneOutcome,
  type DeleteGoneOutcome,
  type DeleteGoneSteps,
  type FilingOutcome,
  type FormFiling,
  type KeepGoneOutcome,
  type KeepGoneSteps,
  type RestoreFilingSteps,
} from "./goneFlows";
export {
  deleteGoneSentence,
  filingSentence,
  handOverFailureSentence,
  keepOutcomeSentence,
  keptSentence,
  type SentenceTone,
} from "./goneSentences";
export { DEPARTURE_TIMEOUT_MS, HandOverRegistry, type RegistryTimers } from "./handOverRegistry";
export { handOverStopSentence, type StoppedFlow } from "./handOverStopSentence";
export type { HandOver, ProjectsClient, ProjectsEngine, TrashClient, TrashFlowClient, TrashFlowEngine } from "./ports";
export { ProjectsProvider } from "./ProjectsProvider";
export { PROJECTS_OUTSIDE_PROVIDER, type ProjectsOperations, type ProjectsState, type ProjectsStatus, type ProjectsView } from "./projectsState";
export { TrashProvider } from "./TrashProvider";
export {
  TRASH_OUTSIDE_PROVIDER,
  type MovedTarget,
  type TrashNotice,
  type TrashOperations,
  type TrashState,
  type TrashStatus,
  type TrashView,
} from "./trashState";
export { useProjects } from "./useProjects";
export { useTrash } from "./useTrash";
