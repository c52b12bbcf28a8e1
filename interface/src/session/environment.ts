/// The build's fixed settings: environment, service base URL and version, and the rules that
/// stop the interface from starting with an unusable base URL.

export type AppEnv = "development" | "preview" | "production";

export const APP_ENVS: readonly AppEnv[] = ["development", "preview", "production"];

export interface AppEnvironment {
  appEnv: AppEnv;
  apiBaseUrl: string;
  isDev: boolean;
  appVersion: string;
}

export const APP_VERSION = "1.0.0";
export const DEVELOPMENT_BASE_URL = "http://localhost:3022";

/// The names under which the build passes its two settings to the interface.
export const ENV_SETTING = "VITE_LUMENO_APP_ENV";
export const SERVICE_ORIGIN_SETTING = "VITE_LUMENO_SERVICE_ORIGIN";
export const BASE_URL_SETTING = "API_BASE_URLS";

/// The base URL of each environment; preview and production share the service origin.
export function apiBaseUrls(serviceOrigin: string): Record<AppEnv, string> {
  return { development: DEVELOPMENT_BASE_URL, preview: serviceOrigin, production: serviceOrigin };
}

/// The base-URL rule: the message of the first check that fails, or null when the URL passes.
export function apiBaseUrlRule(value: string): string | null {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return "invalid URL";
  }
  if (value.endsWith("/")) return "must not end with '/'";
  const localDev = url.protocol === "http:" && url.hostname === "localhost" && url.port !== "";
  if (!value.startsWith("https://") && !localDev) return "must be https, or http on localhost for development";
  if (url.username !== "" || url.password !== "") return "must not carry credentials";
  return null;
}

/// Builds the environment from the raw build settings, or fails with an "Unusable …" error.
export function resolveAppEnvironment(rawEnv: unknown, serviceOrigin: string): AppEnvironment {
  if (typeof rawEnv !== "string" || !(APP_ENVS as readonly string[]).includes(rawEnv)) {
    throw new Error(
      `Unusable ${ENV_SETTING} ${JSON.stringify(rawEnv ?? null)}: expected one of ${APP_ENVS.join(", ")}`,
    );
  }
  const appEnv = rawEnv as AppEnv;
  const apiBaseUrl = apiBaseUrls(serviceOrigin)[appEnv];
  const broken = apiBaseUrlRule(apiBaseUrl);
  if (broken !== null) {
    throw new Error(`Unusable ${BASE_URL_SETTING}.${appEnv} ${JSON.stringify(apiBaseUrl)}: ${broken}`);
  }
  if (appEnv !== "development" && !apiBaseUrl.startsWith("https://")) {
    throw new Error(`Unusable ${BASE_URL_SETTING}.${appEnv} ${JSON.stringify(apiBaseUrl)}: a ${appEnv} build must use https.`);
  }
  return { appEnv, apiBaseUrl, isDev: false, appVersion: APP_VERSION };
}

/// The origin (scheme, host and port) of the base URL: the `origin` of every token command.
export function serviceOriginOf(env: AppEnvironment): string {
  return new URL(env.apiBaseUrl).origin;
}
