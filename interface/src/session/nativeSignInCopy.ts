/// The texts of the browser sign-in and the sign-in screen's view of a hand-over in progress.

export const NativeSignInCopy = {
  wiredNote: "Both open in your browser and bring you back here.",
  magicLinkButton: "Send me a sign-in link",
  googleButton: "Continue with Google",
  linkSent: (email: string) =>
    `The link is in your mail at ${email}. Open it on this computer and you'll be brought back here.`,
  browserOpen: "Your browser is open. Finish there and you'll be brought back here.",
  cancelButton: "Use a password instead",
  notWired: (serviceHost: string) =>
    `Magic link and Google sign-in are not available in the app yet — use your email and password, or set one at ${serviceHost}.`,
  liveSessionNotice:
    "A sign-in link arrived, but you're already signed in — nothing changed. To switch accounts, sign out first.",
} as const;

/// The sentence shown when a start fails.
export function startFailureSentence(code: string | null, serverMessage: string | null): string {
  if (code === "rate_limited") {
    // A blank message from the service would leave the writer an empty line.
    const said = serverMessage?.trim() ?? "";
    return said !== "" ? said : "Too many sign-in requests just now — no link was sent. Give it a minute, or use your password.";
  }
  return "That sign-in didn't complete. Nothing changed — try again, or use your password.";
}

/// The sentence shown for a failed callback that carries no message of its own.
export function callbackFailureSentence(code: string | null): string {
  if (code === "no_pending") {
    return "That link was for a sign-in this app is no longer waiting on. Ask for a new one, or use your password.";
  }
  if (code === "keychain") return "Signed in, but the desk couldn't keep the session. Try again.";
  return "That sign-in link is no longer good. Ask for a new one, or sign in with your password.";
}

export type NativeSignInPhase = { phase: "idle" } | { phase: "linkSent"; email: string } | { phase: "browserOpen" };

export type NativeSignInEvent =
  | { type: "started"; method: "magic_link" | "google"; email?: string }
  | { type: "cancelled" }
  | { type: "settled" };

export function nextNativeSignInPhase(_phase: NativeSignInPhase, event: NativeSignInEvent): NativeSignInPhase {
  switch (event.type) {
    case "started":
      return event.method === "magic_link" ? { phase: "linkSent", email: event.email ?? "" } : { phase: "browserOpen" };
    case "cancelled":
    case "settled":
      return { phase: "idle" };
  }
}
