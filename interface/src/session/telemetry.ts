/// The process-wide telemetry buffer and the context this application reports under.

import { appEnvironment } from "./appEnvironment";
import { TelemetryBuffer } from "./telemetryBuffer";
import type { TelemetryContext } from "./telemetryContract";

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

/// A fresh id per start; where no UUID source exists, a time-and-random fallback.
export function makeLaunchId(
  randomUuid: (() => string) | undefined,
  now: number,
  random: () => number = Math.random,
): string {
  if (randomUuid) return randomUuid();
  let tail = "";
  for (let i = 0; i < 8; i += 1) tail += BASE36[Math.floor(random() * 36)];
  return `launch-${now.toString(36)}${tail}`;
}

/// The context of this run: the platform from the user agent, the build's environment and version.
export function buildTelemetryContext(userAgent: string, env: TelemetryContext["env"], appVersion: string, launchId: string): TelemetryContext {
  return {
    platform: /windows/i.test(userAgent) ? "windows" : "macos",
    env,
    appVersion,
    build: "dev",
    launchId,
    signedIn: false,
  };
}

let instance: TelemetryBuffer | null = null;

/// The process-wide buffer, made on first use.
export function getTelemetry(): TelemetryBuffer {
  if (instance === null) {
    const env = appEnvironment();
    const cryptoApi = typeof globalThis.crypto !== "undefined" ? globalThis.crypto : undefined;
    const uuid = cryptoApi && typeof cryptoApi.randomUUID === "function" ? () => cryptoApi.randomUUID() : undefined;
    const userAgent = typeof navigator !== "undefined" ? navigator.userAgent : "";
    const launchId = makeLaunchId(uuid, Date.now());
    instance = new TelemetryBuffer({
      context: buildTelemetryContext(userAgent, env.appEnv, env.appVersion, launchId),
      isDev: env.isDev,
    });
  }
  return instance;
}
