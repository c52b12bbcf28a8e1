/// Delivers every deep link to one handler: those that arrive while the application runs and
/// those it was started with.

/// The shell's deep-link facility, as the session uses it.
export interface DeepLinkPort {
  onOpenUrl(handler: (urls: string[]) => void): Promise<() => Promise<void>>;
  getCurrent(): Promise<string[] | null>;
}

/// Starts listening; gives the operation that stops, or null when deep links are unavailable.
export async function listenForDeepLinks(
  load: () => Promise<DeepLinkPort>,
  handler: (url: string) => void,
): Promise<(() => Promise<void>) | null> {
  let port: DeepLinkPort;
  let stop: () => Promise<void>;
  try {
    port = await load();
    stop = await port.onOpenUrl((urls) => urls.forEach(handler));
  } catch {
    // Without the facility there is no browser sign-in; the sign-in screen offers the password.
    return null;
  }
  try {
    const current = await port.getCurrent();
    current?.forEach(handler);
  } catch {
    // The launch links are a convenience; live deliveries still work.
  }
  return stop;
}
