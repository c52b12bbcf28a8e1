/// The build's fixed settings the menu reads: the system's menu arrangement, whether update
/// commands are offered, and the service host the About panel names.

import { isMac } from "../../contract";
import { appEnvironment } from "../../session/appEnvironment";

export interface MenuBuildOptions {
  /// The macOS arrangement (an application menu first) instead of the other systems' one.
  macos: boolean;
  /// Production builds offer the update commands.
  production: boolean;
  /// The service's bare host name, shown in the About panel as text.
  websiteLabel: string;
}

let resolved: MenuBuildOptions | null = null;

/// This page's options, read once: none of them changes while the interface runs.
export function pageMenuOptions(): MenuBuildOptions {
  if (resolved === null) {
    const env = appEnvironment();
    resolved = {
      macos: isMac(),
      production: env.appEnv === "production",
      websiteLabel: new URL(env.apiBaseUrl).hostname,
    };
  }
  return resolved;
}
