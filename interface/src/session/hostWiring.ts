/// Binds the session layer to the real host: the token commands, the shell's HTTP facility,
/// the deep-link facility, the opener, the web view's cryptography and the telemetry buffer.
/// Everything else in this folder takes these as injected ports, so tests use fakes.

import { hostBindings } from "../host/bindings";
import { hostFetch } from "../host/fetch";
import { hostTokenCommands } from "../host/token";
import { appEnvironment } from "./appEnvironment";
import type { DeepLinkPort } from "./deepLinks";
import { serviceOriginOf } from "./environment";
import type { FetchLike } from "./httpTypes";
import type { SessionDeps } from "./sessionController";
import { getTelemetry } from "./telemetry";
import { createTokenStore, type TokenCommands } from "./tokenStore";
import { webCrypto, type HandOverCrypto } from "./webCrypto";

const tokenCommands: TokenCommands = hostTokenCommands;

export const hostFetchImpl: FetchLike = (url, init) => hostFetch(url, init);

/// The deep-link facility, loaded on first use like the shell's other binding modules.
export async function loadHostDeepLinks(): Promise<DeepLinkPort> {
  const { getCurrent, onOpenUrl } = await hostBindings.deepLink();
  return { getCurrent, onOpenUrl };
}

export async function openInBrowser(url: string): Promise<void> {
  const { openUrl } = await hostBindings.opener();
  await openUrl(url);
}

/// What `AuthProvider` needs from the host.
export function hostSessionDeps(): SessionDeps {
  const env = appEnvironment();
  return {
    tokenStore: createTokenStore(tokenCommands, serviceOriginOf(env)),
    auth: { baseUrl: env.apiBaseUrl, fetchImpl: hostFetchImpl },
    telemetry: getTelemetry(),
  };
}

/// What `NativeAuthProvider` needs from the host.
export function hostNativeAuthProps(): {
  baseUrl: string;
  fetchImpl: FetchLike;
  crypto: HandOverCrypto | null;
  loadDeepLinks: () => Promise<DeepLinkPort>;
  openUrl: (url: string) => Promise<void>;
} {
  return {
    baseUrl: appEnvironment().apiBaseUrl,
    fetchImpl: hostFetchImpl,
    crypto: webCrypto(),
    loadDeepLinks: loadHostDeepLinks,
    openUrl: openInBrowser,
  };
}

/// What `AccountProvider` needs from the host, besides the engine's status and last pull.
export function hostAccountProps(): { baseUrl: string; fetchImpl: FetchLike; record: (event: unknown) => void } {
  const telemetry = getTelemetry();
  return { baseUrl: appEnvironment().apiBaseUrl, fetchImpl: hostFetchImpl, record: (event) => telemetry.record(event) };
}
