/// The inspector's tabs and resize handle, and the workshop conversation with its reply stream.
/// The inspector panel itself loads on first use by its own path, so it is not re-exported here.

export type { ChatOutcome } from "./chatOutcome";
export { ChatComposer, COMPOSER_MAX_HEIGHT_PX, type ChatComposerProps } from "./ChatComposer";
export { ChatTurnView, type ChatTurnVariant, type ChatTurnViewProps } from "./ChatTurnView";
export { consumeChatStream } from "./consumeChatStream";
export { InspectorHandle, INSPECTOR_KEY_STEP_PX, type InspectorHandleProps } from "./InspectorHandle";
export {
  activeInspectorTab,
  INSPECTOR_TABS,
  inspectorTabIsReady,
  inspectorTabStates,
  type InspectorTab,
  type InspectorTabState,
  type InspectorTabStates,
} from "./inspectorTabs";
export { InspectorTabStrip, type InspectorTabStripProps } from "./InspectorTabStrip";
export { useWorkshopChat } from "./useWorkshopChat";
export {
  AWAITED_RELOAD_DELAYS_MS,
  createWorkshopChatController,
  type WorkshopChatController,
  type WorkshopChatHost,
  type WorkshopScheduler,
} from "./workshopController";
export {
  awaitedReplyFound,
  INITIAL_WORKSHOP_STATE,
  mergeTurns,
  workshopReducer,
  type AwaitedReply,
  type ChatTurn,
  type PendingReply,
  type WorkshopChatState,
} from "./workshopState";
export {
  ChatStreamRefused,
  chatRefusalSentence,
  createWorkshopStream,
  type StreamFetch,
  type StreamReply,
  type WorkshopStreamOptions,
} from "./workshopStream";
export { workshopTelemetryEvent } from "./workshopTelemetry";
export { WorkshopTab, type HeaderAction, type WorkshopTabProps } from "./WorkshopTab";
