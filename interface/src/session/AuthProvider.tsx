/// Owns the session for the whole interface: reads the keychain once when it mounts and holds
/// the live token in memory for as long as the session lasts.

import { useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { AuthContext, type AuthValue } from "./authContext";
import { SessionController, type SessionDeps } from "./sessionController";

export interface AuthProviderProps {
  deps: SessionDeps;
  children?: ReactNode;
}

export function AuthProvider({ deps, children }: AuthProviderProps) {
  const [controller] = useState(() => new SessionController(deps));
  const state = useSyncExternalStore(
    (listener) => controller.subscribe(listener),
    () => controller.state,
  );

  useEffect(() => {
    void controller.start();
    return () => controller.dispose();
  }, [controller]);

  const value = useMemo<AuthValue>(
    () => ({
      ...state,
      signIn: (email, password) => controller.signIn(email, password),
      adoptToken: (token, userId) => controller.adoptToken(token, userId),
      signOut: () => controller.signOut(),
      handleUnauthorized: () => controller.handleUnauthorized(),
      getToken: () => controller.getToken(),
      bindSession: () => controller.bindSession(),
      hasSession: () => controller.hasSession(),
      tokenErrorFor: (error) => controller.tokenErrorFor(error),
      clearError: () => controller.clearError(),
    }),
    [controller, state],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
