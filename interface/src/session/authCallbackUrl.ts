/// Reads the deep link that completes a browser sign-in.

const CALLBACK_CODE = /^[A-Za-z0-9_-]{16,128}$/;

/// The one-time code of a "lumeno://auth/callback" link, or null for any other link.
export function parseAuthCallbackUrl(url: string): string | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  if (parsed.protocol !== "lumeno:" || parsed.host !== "auth") return null;
  if (parsed.pathname !== "/callback" && parsed.pathname !== "/callback/") return null;
  const code = parsed.searchParams.get("code");
  return code !== null && CALLBACK_CODE.test(code) ? code : null;
}
