/// The session, the desk client, telemetry and the tool-run protocol.

export { AccountProvider, apiFailureEvent, type AccountProviderProps } from "./AccountProvider";
export type { AccountValue } from "./accountContext";
export { ACCOUNT_RELOAD_MIN_INTERVAL_MS, createAccountLoader, type AccountLoader, type AccountLoaderEvent } from "./accountLoader";
export { capabilityOf, nextAccountState, type AccountState, type CapabilityState } from "./accountState";
export { appEnvironment } from "./appEnvironment";
export type { AuthValue } from "./authContext";
export { AuthProvider, type AuthProviderProps } from "./AuthProvider";
export { parseAuthCallbackUrl } from "./authCallbackUrl";
export { checkBaseUrl } from "./baseUrl";
export { capabilityBlockReason } from "./capabilityBlockReason";
export { CHAT_STREAM_BUFFER_MAX, createChatStreamParser, type ChatStreamParser } from "./chatStreamParser";
export { listenForDeepLinks, type DeepLinkPort } from "./deepLinks";
export {
  ARC_REQUEST_TIMEOUT_MS,
  createDeskApiClient,
  DEFAULT_TIMEOUT_MS,
  EXPORT_TIMEOUT_MS,
  type DeskApiClient,
  type DeskApiOptions,
  type ExportFile,
  type RunToolReply,
} from "./deskApiClient";
export { DeskApiError, errorKindOf, RETRYABLE_CODES } from "./deskApiError";
export { ENDPOINT_TEMPLATES, type EndpointKey } from "./endpoints";
export {
  apiBaseUrlRule,
  apiBaseUrls,
  APP_VERSION,
  resolveAppEnvironment,
  serviceOriginOf,
  type AppEnv,
  type AppEnvironment,
} from "./environment";
export type { FetchLike, HttpReply, HttpRequestInit } from "./httpTypes";
export { UNWIRED_NATIVE_AUTH, createNativeAuthController, type CallbackResult, type NativeAuthController, type SettleEvent } from "./nativeAuthController";
export { NativeAuthError, type NativeAuthErrorCode } from "./nativeAuthError";
export { exchangeNativeCode, isServiceBrowserUrl, nativeAuthErrorCode, startNativeSignIn } from "./nativeAuthHttp";
export { NativeAuthProvider, type NativeAuthProviderProps } from "./NativeAuthProvider";
export type { NativeAuthNotice, NativeAuthValue } from "./nativeAuthContext";
export {
  callbackFailureSentence,
  nextNativeSignInPhase,
  NativeSignInCopy,
  startFailureSentence,
  type NativeSignInEvent,
  type NativeSignInPhase,
} from "./nativeSignInCopy";
export { AuthError, authMessage, signInWithPassword, signOutRemote } from "./passwordSignIn";
export { makePkcePair } from "./pkce";
export { parseRetryAfter } from "./retryAfter";
export { SESSION_EXPIRED, SessionController, type SessionBinding, type SessionDeps, type SessionState, type SessionStatus } from "./sessionController";
export { SessionTokenRecord } from "./sessionTokenRecord";
export { getTelemetry } from "./telemetry";
export { nowIso, TELEMETRY_BUFFER_LIMIT, TelemetryBuffer } from "./telemetryBuffer";
export { hasForbiddenKey, TELEMETRY_FORBIDDEN_KEYS, TelemetryBatch, TelemetryContext, TelemetryEvent } from "./telemetryContract";
export { createTokenStore, TokenStoreError, tokenStoreMessage, type TokenCommands, type TokenStore } from "./tokenStore";
export {
  GENERIC_REFUSAL,
  refusalSentence,
  ToolRunRefusal,
  toolRunSentence,
  toolRunTelemetryOutcome,
} from "./toolRunRefusal";
export { isSettledDoc, ToolRunner, type CheckedToolResult, type ToolRunDocRef, type ToolRunHost, type ToolRunOptions } from "./toolRunner";
export { useAccount } from "./useAccount";
export { useAuth } from "./useAuth";
export { useCapability } from "./useCapability";
export { useDeskApi } from "./useDeskApi";
export { useNativeAuth } from "./useNativeAuth";
