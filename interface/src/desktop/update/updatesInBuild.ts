/// Only a production build contacts the update server; development and preview builds never
/// check, automatically or by hand, and their menu has no "Check for updates…".

import type { AppEnvironment } from "../../session/environment";

export function updatesInBuild(env: Pick<AppEnvironment, "appEnv">): boolean {
  return env.appEnv === "production";
}
