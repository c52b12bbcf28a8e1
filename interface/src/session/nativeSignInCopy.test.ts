import { describe, expect, it } from "vitest";
import { callbackFailureSentence, nextNativeSignInPhase, NativeSignInCopy, startFailureSentence } from "./nativeSignInCopy";

describe("hand-over sentences", () => {
  it.each<[string | null, string | null, string]>([
    ["rate_limited", "Wait a minute.", "Wait a minute."],
    ["rate_limited", null, "Too many sign-in requests just now — no link was sent. Give it a minute, or use your password."],
    ["rate_limited", "", "Too many sign-in requests just now — no link was sent. Give it a minute, or use your password."],
    ["rate_limited", "  ", "Too many sign-in requests just now — no link was sent. Give it a minute, or use your password."],
    ["network", "ignored", "That sign-in didn't complete. Nothing changed — try again, or use your password."],
  ])("start failure %s / %s", (code, message, sentence) => {
    expect(startFailureSentence(code, message)).toBe(sentence);
  });

  it.each<[string | null, string]>([
    ["no_pending", "That link was for a sign-in this app is no longer waiting on. Ask for a new one, or use your password."],
    ["keychain", "Signed in, but the desk couldn't keep the session. Try again."],
    ["handoff_expired", "That sign-in link is no longer good. Ask for a new one, or sign in with your password."],
    [null, "That sign-in link is no longer good. Ask for a new one, or sign in with your password."],
  ])("callback failure %s", (code, sentence) => {
    expect(callbackFailureSentence(code)).toBe(sentence);
  });

  it("names the e-mail and the service host", () => {
    expect(NativeSignInCopy.linkSent("poet@example.com")).toBe(
      "The link is in your mail at poet@example.com. Open it on this computer and you'll be brought back here.",
    );
    expect(NativeSignInCopy.notWired("desk.example")).toBe(
      "Magic link and Google sign-in are not available in the app yet — use your email and password, or set one at desk.example.",
    );
  });
});

describe("nextNativeSignInPhase", () => {
  it("moves through the hand-over", () => {
    const linkSent = nextNativeSignInPhase({ phase: "idle" }, { type: "started", method: "magic_link", email: "p@e.co" });
    expect(linkSent).toEqual({ phase: "linkSent", email: "p@e.co" });
    expect(nextNativeSignInPhase(linkSent, { type: "settled" })).toEqual({ phase: "idle" });
    const open = nextNativeSignInPhase({ phase: "idle" }, { type: "started", method: "google" });
    expect(open).toEqual({ phase: "browserOpen" });
    expect(nextNativeSignInPhase(open, { type: "cancelled" })).toEqual({ phase: "idle" });
  });
});
