/// Who is signed in. The token lives in the credential store and, while the session lasts, here
/// in memory beside the session value, never inside it: views see the status and the user id,
/// and reach the token only through `getToken` or a `SessionBinding`.

import { authMessage, signInWithPassword, signOutRemote, type AuthHttp } from "./passwordSignIn";
import { TokenStoreError, tokenStoreMessage, type TokenStore } from "./tokenStore";

export const SESSION_EXPIRED = "Your session expired. Sign in again.";

export type SessionStatus = "loading" | "authed" | "anon";

export interface SessionState {
  status: SessionStatus;
  userId: string | null;
  error: string | null;
}

/// A token getter and a 401 handler tied to the token that was live when it was made.
export interface SessionBinding {
  getToken(): string | null;
  handleUnauthorized(): void;
}

export interface SessionDeps {
  tokenStore: TokenStore;
  auth: AuthHttp;
  telemetry: { setSignedIn(signedIn: boolean): void };
}

export class SessionController {
  #state: SessionState = { status: "loading", userId: null, error: null };
  #token: string | null = null;
  #generation = 0;
  readonly #listeners = new Set<() => void>();
  readonly #deps: SessionDeps;

  constructor(deps: SessionDeps) {
    this.#deps = deps;
  }

  get state(): SessionState {
    return this.#state;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #set(patch: Partial<SessionState>): void {
    this.#state = { ...this.#state, ...patch };
    for (const listener of [...this.#listeners]) listener();
  }

  /// Reads the keychain; a result that arrives after `dispose` (or a later start) is dropped.
  async start(): Promise<void> {
    const generation = ++this.#generation;
    const stored = await this.#deps.tokenStore.readSessionToken();
    if (generation !== this.#generation || this.#state.status !== "loading") return;
    if (stored) {
      this.#token = stored.token;
      this.#set({ status: "authed", userId: stored.userId });
    } else {
      this.#set({ status: "anon", userId: null });
    }
  }

  dispose(): void {
    this.#generation += 1;
  }

  async signIn(email: string, password: string): Promise<void> {
    this.#set({ error: null });
    let session: { token: string; userId: string };
    try {
      session = await signInWithPassword(this.#deps.auth, email, password);
    } catch (error) {
      this.#set({ error: authMessage(error) });
      throw error;
    }
    await this.#keep(session.token, session.userId, true);
  }

  /// Takes over a token the browser hand-over obtained; the hand-over shows its own sentence.
  async adoptToken(token: string, userId: string): Promise<void> {
    this.#set({ error: null });
    await this.#keep(token, userId, false);
  }

  async #keep(token: string, userId: string, showError: boolean): Promise<void> {
    try {
      await this.#deps.tokenStore.writeSessionToken({ token, userId });
    } catch (error) {
      // A token that cannot be stored is never kept, so it must not stay live at the service.
      void signOutRemote(this.#deps.auth, token);
      if (showError) this.#set({ error: authMessage(error) });
      throw error;
    }
    this.#token = token;
    this.#set({ status: "authed", userId });
  }

  async signOut(): Promise<void> {
    const token = this.#token;
    this.#end();
    try {
      await this.#deps.tokenStore.clearSessionToken();
    } catch (error) {
      this.#set({ error: this.tokenErrorFor(error) ?? authMessage(error) });
    }
    if (token !== null) await signOutRemote(this.#deps.auth, token);
  }

  /// Session expiry after a 401 for the live token. With no token held it does nothing, so a
  /// second 401 changes nothing. The service already considers the token dead: no remote sign-out.
  handleUnauthorized(): void {
    if (this.#token === null) return;
    this.#end();
    this.#set({ error: SESSION_EXPIRED });
    this.#deps.tokenStore.clearSessionToken().catch(() => {
      // The writer is signed out in memory; a stale keychain entry is replaced at the next sign-in.
    });
  }

  #end(): void {
    this.#token = null;
    this.#set({ status: "anon", userId: null });
    this.#deps.telemetry.setSignedIn(false);
  }

  getToken(): string | null {
    return this.#token;
  }

  hasSession(): boolean {
    return this.#token !== null;
  }

  /// Ties a token getter and a 401 handler to the token live now; both go dead once it is not.
  bindSession(): SessionBinding {
    const bound = this.#token;
    const live = () => bound !== null && this.#token === bound;
    return {
      getToken: () => (live() ? bound : null),
      handleUnauthorized: () => {
        if (live()) this.handleUnauthorized();
      },
    };
  }

  tokenErrorFor(error: unknown): string | null {
    return error instanceof TokenStoreError ? tokenStoreMessage(error.code) : null;
  }

  clearError(): void {
    this.#set({ error: null });
  }
}
