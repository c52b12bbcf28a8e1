/// Where this build may play recordings from besides https: a development build's own stand-in
/// service, which hands its recordings out over plain http. Read from the build settings.

import { DEVELOPMENT_BASE_URL } from "../../session/environment";

/// The development service origin in a development build; null in every other build.
export function localMediaOrigin(): string | null {
  return import.meta.env.VITE_LUMENO_APP_ENV === "development" ? new URL(DEVELOPMENT_BASE_URL).origin : null;
}
