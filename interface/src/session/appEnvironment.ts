/// The environment of this build, read once from the build settings and checked before
/// anything mounts: the interface never runs with an unusable base URL.

import { resolveAppEnvironment, type AppEnvironment } from "./environment";

let resolved: AppEnvironment | null = null;

/// The build's environment. A build that names no environment is a production build.
/// Throws the "Unusable …" error when a setting breaks its rule.
export function appEnvironment(): AppEnvironment {
  if (resolved === null) {
    // Written out in full so the bundler replaces each setting with its value at build time.
    const env = import.meta.env.VITE_LUMENO_APP_ENV ?? "production";
    const serviceOrigin = import.meta.env.VITE_LUMENO_SERVICE_ORIGIN ?? "";
    resolved = resolveAppEnvironment(env, serviceOrigin);
  }
  return resolved;
}
