/// The service's host name, as sentences about an unreachable service name it.

import { appEnvironment } from "../session";

/// The host name of the build's service base URL.
export function serviceHostName(): string {
  return new URL(appEnvironment().apiBaseUrl).hostname;
}
