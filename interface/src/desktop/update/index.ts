/// The update flow: what the app shell mounts, what its notice draws, and what the menu calls.
export { closeFlowBeforeInstall } from "./installCloseFlow";
export { hostUpdateApi, type AvailableUpdate, type UpdateApi } from "./updateApi";
export { createUpdateController, type UpdateController } from "./updateController";
export {
  CHECK_FAILED_TEXT,
  CLOSE_LABEL,
  LATER_LABEL,
  RESTART_LABEL,
  RESTARTING_LABEL,
  UP_TO_DATE_TEXT,
  UPDATE_READY_TEXT,
  updateNoticeView,
  type UpdateNoticeModel,
} from "./updateNotice";
export { INITIAL_UPDATER_PHASE, updaterStep, type UpdaterAction, type UpdaterPhase } from "./updaterState";
export { updatesInBuild } from "./updatesInBuild";
export {
  CHECK_INTERVAL_MS,
  FIRST_CHECK_DELAY_MS,
  useUpdater,
  type UpdateScheduler,
  type UpdaterValue,
  type UseUpdaterOptions,
} from "./useUpdater";
