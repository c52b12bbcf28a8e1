/// The value `AuthProvider` gives its subtree.

import { createContext } from "react";
import type { SessionBinding, SessionState } from "./sessionController";

export interface AuthValue extends SessionState {
  signIn(email: string, password: string): Promise<void>;
  adoptToken(token: string, userId: string): Promise<void>;
  signOut(): Promise<void>;
  handleUnauthorized(): void;
  getToken(): string | null;
  bindSession(): SessionBinding;
  hasSession(): boolean;
  tokenErrorFor(error: unknown): string | null;
  clearError(): void;
}

export const AuthContext = createContext<AuthValue | null>(null);
