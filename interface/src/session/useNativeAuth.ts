/// The access point to the browser sign-in hand-over. Without a provider the controller is
/// not wired and the sign-in screen offers only the password.

import { useContext } from "react";
import { NativeAuthContext, type NativeAuthValue } from "./nativeAuthContext";

export function useNativeAuth(): NativeAuthValue {
  return useContext(NativeAuthContext);
}
