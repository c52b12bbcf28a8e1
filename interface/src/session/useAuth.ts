/// The access point to the session.

import { useContext } from "react";
import { AuthContext, type AuthValue } from "./authContext";

export function useAuth(): AuthValue {
  const value = useContext(AuthContext);
  if (value === null) throw new Error("useAuth must be used inside <AuthProvider>");
  return value;
}
