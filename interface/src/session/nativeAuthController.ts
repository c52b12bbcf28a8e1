/// The browser sign-in hand-over of one application run: starts a sign-in, keeps its PKCE
/// verifier while the writer finishes in the browser, and completes it when the callback link
/// arrives, exchanging each code at most once.

import { parseAuthCallbackUrl } from "./authCallbackUrl";
import { exchangeNativeCode, isServiceBrowserUrl, startNativeSignIn, type NativeAuthOptions, type NativeSignInMethod } from "./nativeAuthHttp";
import { NativeAuthError } from "./nativeAuthError";
import type { NativeStartReply } from "../contract";

export type SettleEvent = { ok: true } | { ok: false; code: string | null; message: string | null };

export type CallbackResult =
  | { kind: "signed_in" }
  | { kind: "failed"; code: string | null; message: string | null }
  | { kind: "ignored"; reason: "not_callback" | "live_session" | "already_handled" | "no_pending" };

export interface NativeAuthController {
  readonly wired: boolean;
  start(method: NativeSignInMethod, email?: string): Promise<NativeStartReply>;
  cancel(): void;
  handleCallbackUrl(url: string): Promise<CallbackResult>;
  onSettled(listener: (event: SettleEvent) => void): () => void;
}

export interface NativeAuthControllerDeps {
  http: NativeAuthOptions;
  hasSession(): boolean;
  adoptToken(token: string, userId: string): Promise<void>;
  tokenErrorFor(error: unknown): string | null;
  openUrl(url: string): Promise<void>;
}

export function createNativeAuthController(deps: NativeAuthControllerDeps, wired: () => boolean): NativeAuthController {
  let pendingVerifier: string | null = null;
  // Bumped by every start and cancel: a start still in flight when a newer start or a cancel
  // comes must not make its verifier the pending one afterwards.
  let startGeneration = 0;
  const handledCodes = new Set<string>();
  const listeners = new Set<(event: SettleEvent) => void>();

  function settle(event: SettleEvent): void {
    for (const listener of [...listeners]) listener(event);
  }

  return {
    get wired() {
      return wired();
    },

    async start(method, email) {
      pendingVerifier = null;
      const generation = ++startGeneration;
      const { reply, verifier } = await startNativeSignIn(deps.http, { method, ...(email === undefined ? {} : { email }) });
      if (reply.method === "google") {
        if (!isServiceBrowserUrl(reply.browserUrl, deps.http.baseUrl)) throw new NativeAuthError("invalid_request");
        await deps.openUrl(reply.browserUrl);
      }
      // Only a start that fully succeeded, and is still the latest word, may wait for a callback.
      if (generation === startGeneration) pendingVerifier = verifier;
      return reply;
    },

    cancel() {
      startGeneration += 1;
      pendingVerifier = null;
    },

    async handleCallbackUrl(url) {
      const code = parseAuthCallbackUrl(url);
      if (code === null) return { kind: "ignored", reason: "not_callback" };
      if (deps.hasSession()) return { kind: "ignored", reason: "live_session" };
      if (handledCodes.has(code)) return { kind: "ignored", reason: "already_handled" };
      if (pendingVerifier === null) {
        settle({ ok: false, code: "no_pending", message: null });
        return { kind: "ignored", reason: "no_pending" };
      }
      // Marked before the exchange, so a link delivered twice (at launch and live) is exchanged once.
      handledCodes.add(code);
      let exchanged: { token: string; user: { id: string } };
      try {
        exchanged = await exchangeNativeCode(deps.http, code, pendingVerifier);
      } catch (error) {
        const failedCode = error instanceof NativeAuthError ? error.code : null;
        settle({ ok: false, code: failedCode, message: null });
        return { kind: "failed", code: failedCode, message: null };
      }
      try {
        await deps.adoptToken(exchanged.token, exchanged.user.id);
      } catch (error) {
        const message = deps.tokenErrorFor(error);
        settle({ ok: false, code: "keychain", message });
        return { kind: "failed", code: "keychain", message };
      }
      pendingVerifier = null;
      settle({ ok: true });
      return { kind: "signed_in" };
    },

    onSettled(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/// The controller offered where no `NativeAuthProvider` is mounted.
export const UNWIRED_NATIVE_AUTH: NativeAuthController = {
  wired: false,
  start: () => Promise.reject(new Error("native_auth_unavailable")),
  cancel: () => undefined,
  handleCallbackUrl: () => Promise.resolve({ kind: "ignored", reason: "not_callback" }),
  onSettled: () => () => undefined,
};
