/// The session token in the credential store, reached only through the host's token commands.

import { decodeSessionTokenRecord, encodeSessionTokenRecord, type StoredSession } from "./sessionTokenRecord";

/// The host's three token commands, each taking the service origin.
export interface TokenCommands {
  get(origin: string): Promise<unknown>;
  set(origin: string, token: string): Promise<void>;
  clear(origin: string): Promise<void>;
}

export const TOKEN_STORE_CODES = [
  "keychain_unsupported",
  "keychain_unavailable",
  "keychain_denied",
  "keychain_failed",
  "empty_token",
  "empty_account",
  "invalid_origin",
  "ipc_unavailable",
] as const;
export type TokenStoreCode = (typeof TOKEN_STORE_CODES)[number];

export class TokenStoreError extends Error {
  readonly code: TokenStoreCode;
  constructor(code: TokenStoreCode, options?: { cause?: unknown }) {
    super(code, options);
    this.name = "TokenStoreError";
    this.code = code;
  }
}

/// A native command's rejection as a `TokenStoreError`: its own word when it names one.
export function tokenStoreErrorFrom(rejection: unknown): TokenStoreError {
  const text =
    typeof rejection === "string"
      ? rejection
      : rejection instanceof Error
        ? ((rejection as Error & { code?: unknown }).code as string | undefined) ?? rejection.message
        : "";
  const code = (TOKEN_STORE_CODES as readonly string[]).includes(text) ? (text as TokenStoreCode) : "ipc_unavailable";
  return new TokenStoreError(code, { cause: rejection });
}

const MESSAGES: Record<TokenStoreCode, string> = {
  keychain_denied: "Lumeno could not use the system keychain — access was refused.",
  keychain_unavailable: "The system keychain is not available right now.",
  keychain_unsupported: "This platform has no supported credential store.",
  empty_token: "The server did not return a session token.",
  empty_account: "Lumeno signed you in but did not say which account it was. Try again.",
  invalid_origin: "This copy of Lumeno cannot keep a session for the server it is set up for.",
  keychain_failed: "Lumeno could not reach the system keychain.",
  ipc_unavailable: "Lumeno could not reach the system keychain.",
};

/// The writer's sentence for a token store failure.
export function tokenStoreMessage(code: TokenStoreCode): string {
  return MESSAGES[code];
}

export interface TokenStore {
  readSessionToken(): Promise<StoredSession | null>;
  writeSessionToken(session: StoredSession): Promise<void>;
  clearSessionToken(): Promise<void>;
}

/// The token store of one service origin over the host's commands.
export function createTokenStore(commands: TokenCommands, origin: string): TokenStore {
  return {
    async readSessionToken() {
      try {
        return decodeSessionTokenRecord(await commands.get(origin));
      } catch {
        // An unreadable keychain is no session; the sign-in screen is the way forward.
        return null;
      }
    },
    async writeSessionToken(session) {
      if (session.token.trim() === "") throw new TokenStoreError("empty_token");
      if (session.userId.trim() === "") throw new TokenStoreError("empty_account");
      try {
        await commands.set(origin, encodeSessionTokenRecord(session));
      } catch (rejection) {
        throw tokenStoreErrorFrom(rejection);
      }
    },
    async clearSessionToken() {
      try {
        await commands.clear(origin);
      } catch (rejection) {
        throw tokenStoreErrorFrom(rejection);
      }
    },
  };
}
