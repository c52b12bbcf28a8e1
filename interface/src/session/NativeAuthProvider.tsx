/// Builds the browser sign-in controller for the application run and listens for the deep
/// links that complete it.

import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { DeepLinkPort } from "./deepLinks";
import { listenForDeepLinks } from "./deepLinks";
import type { FetchLike } from "./httpTypes";
import { NativeAuthContext, type NativeAuthNotice, type NativeAuthValue } from "./nativeAuthContext";
import { createNativeAuthController } from "./nativeAuthController";
import { NativeSignInCopy } from "./nativeSignInCopy";
import { useAuth } from "./useAuth";
import type { HandOverCrypto } from "./webCrypto";

export interface NativeAuthProviderProps {
  baseUrl: string;
  fetchImpl: FetchLike;
  crypto: HandOverCrypto | null;
  loadDeepLinks: () => Promise<DeepLinkPort>;
  openUrl: (url: string) => Promise<void>;
  children?: ReactNode;
}

const CRYPTO_UNAVAILABLE = "native-auth: subtle crypto unavailable";

function missingCrypto(): never {
  throw new Error(CRYPTO_UNAVAILABLE);
}

export function NativeAuthProvider({ baseUrl, fetchImpl, crypto, loadDeepLinks, openUrl, children }: NativeAuthProviderProps) {
  const auth = useAuth();
  // The controller lives for the whole run; it reads the session through this ref.
  const authRef = useRef(auth);
  authRef.current = auth;
  const [listening, setListening] = useState(false);
  const listeningRef = useRef(false);
  const [notice, setNotice] = useState<NativeAuthNotice | null>(null);

  const [controller] = useState(() =>
    createNativeAuthController(
      {
        http: {
          baseUrl,
          fetchImpl,
          // Without the web view's cryptography the controller is never wired, so a start
          // can only come from a caller that ignored that; it fails before anything is sent.
          randomBytes: crypto?.randomBytes ?? missingCrypto,
          sha256: crypto?.sha256 ?? missingCrypto,
        },
        hasSession: () => authRef.current.hasSession(),
        adoptToken: (token, userId) => authRef.current.adoptToken(token, userId),
        tokenErrorFor: (error) => authRef.current.tokenErrorFor(error),
        openUrl,
      },
      () => crypto !== null && listeningRef.current,
    ),
  );

  useEffect(() => {
    if (crypto === null) {
      console.warn(CRYPTO_UNAVAILABLE);
      return;
    }
    let stop: (() => Promise<void>) | null = null;
    let unmounted = false;
    const handle = (url: string) => {
      void controller.handleCallbackUrl(url).then((result) => {
        if (!unmounted && result.kind === "ignored" && result.reason === "live_session") {
          setNotice({ text: NativeSignInCopy.liveSessionNotice, tone: "polite" });
        }
      });
    };
    void listenForDeepLinks(loadDeepLinks, handle).then((stopListening) => {
      if (unmounted) {
        void stopListening?.();
        return;
      }
      stop = stopListening;
      listeningRef.current = stopListening !== null;
      setListening(stopListening !== null);
    });
    return () => {
      unmounted = true;
      listeningRef.current = false;
      void stop?.();
    };
  }, [controller, crypto, loadDeepLinks]);

  const clearNotice = useCallback(() => setNotice(null), []);
  // `listening` is a dependency so that readers see a new value once the controller is wired.
  const value = useMemo<NativeAuthValue>(
    () => ({ controller, notice, clearNotice }),
    [controller, notice, clearNotice, listening],
  );

  return <NativeAuthContext.Provider value={value}>{children}</NativeAuthContext.Provider>;
}
