/// The value `NativeAuthProvider` gives its subtree.

import { createContext } from "react";
import { UNWIRED_NATIVE_AUTH, type NativeAuthController } from "./nativeAuthController";

export interface NativeAuthNotice {
  text: string;
  tone: "polite";
}

export interface NativeAuthValue {
  controller: NativeAuthController;
  notice: NativeAuthNotice | null;
  clearNotice(): void;
}

export const NativeAuthContext = createContext<NativeAuthValue>({
  controller: UNWIRED_NATIVE_AUTH,
  notice: null,
  clearNotice: () => undefined,
});
