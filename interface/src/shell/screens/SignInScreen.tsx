/// The sign-in screen (`/sign-in`): e-mail and password, and the browser sign-in (a link by
/// mail, or Google) when the hand-over is wired.

import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { installStartMenu } from "../../desktop/menu";
import { usePrefs } from "../../desktop/usePrefs";
import {
  NativeAuthError,
  NativeSignInCopy,
  callbackFailureSentence,
  nextNativeSignInPhase,
  startFailureSentence,
  useAuth,
  useNativeAuth,
  type NativeAuthController,
  type NativeSignInPhase,
} from "../../session";
import { serviceHostName } from "../../screen-kit/serviceHost";

export interface SignInScreenProps {
  /// The browser hand-over; the one `NativeAuthProvider` holds when absent.
  readonly controller?: NativeAuthController;
}

type StartMethod = "magic_link" | "google";

const TYPE_EMAIL_FIRST = "Type your email above first.";

function startFailure(error: unknown): string {
  return error instanceof NativeAuthError ? startFailureSentence(error.code, error.serverMessage) : startFailureSentence(null, null);
}

export function SignInScreen({ controller: given }: SignInScreenProps) {
  const auth = useAuth();
  const provided = useNativeAuth().controller;
  const controller = given ?? provided;
  const { prefs } = usePrefs();
  const navigate = useNavigate();
  const ids = { email: useId(), password: useId(), hint: useId() };
  const banner = useRef<HTMLParagraphElement>(null);
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [signingIn, setSigningIn] = useState(false);
  const signingInNow = useRef(false);
  const [phase, setPhase] = useState<NativeSignInPhase>({ phase: "idle" });
  const [localError, setLocalError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const startingNow = useRef(false);
  const { clearError } = auth;

  useEffect(() => installStartMenu(prefs.theme), [prefs.theme]);

  useEffect(() => {
    if (auth.status === "authed") navigate("/", { replace: true });
  }, [auth.status, navigate]);

  useEffect(() => {
    if (localError !== null) banner.current?.focus();
  }, [localError]);

  useEffect(
    () =>
      controller.onSettled((event) => {
        if (!event.ok) {
          clearError();
          setLocalError(event.message ?? callbackFailureSentence(event.code));
        }
        setPhase((current) => nextNativeSignInPhase(current, { type: "settled" }));
        startingNow.current = false;
        setStarting(false);
      }),
    [controller, clearError],
  );

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (signingInNow.current) return;
    signingInNow.current = true;
    setSigningIn(true);
    clearError();
    setLocalError(null);
    try {
      await auth.signIn(email.trim(), password);
    } catch {
      // The session keeps the failure's sentence, and the banner shows it.
    } finally {
      signingInNow.current = false;
      setSigningIn(false);
    }
  };

  const start = async (method: StartMethod) => {
    const trimmed = email.trim();
    if (startingNow.current || (method === "magic_link" && trimmed === "")) return;
    startingNow.current = true;
    setStarting(true);
    clearError();
    setLocalError(null);
    try {
      await controller.start(method, method === "magic_link" ? trimmed : undefined);
      setPhase((current) => nextNativeSignInPhase(current, { type: "started", method, email: trimmed }));
    } catch (error) {
      setLocalError(startFailure(error));
      setPhase((current) => nextNativeSignInPhase(current, { type: "settled" }));
    } finally {
      startingNow.current = false;
      setStarting(false);
    }
  };

  const cancel = () => {
    controller.cancel();
    startingNow.current = false;
    setStarting(false);
    setPhase((current) => nextNativeSignInPhase(current, { type: "cancelled" }));
  };

  const shownError = auth.error ?? localError;
  const emailMissing = email.trim() === "";

  return (
    <main className="sign-in">
      <div className="sign-in-card">
        <h1>Lumeno</h1>
        <p className="meta">Sign in to sync your desk.</p>
        <form className="sign-in-card__form" onSubmit={(event) => void submit(event)}>
          <div className="field">
            <label className="field__label" htmlFor={ids.email}>
              Email
            </label>
            <input
              id={ids.email}
              className="field__input"
              type="email"
              autoComplete="username"
              required
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
          </div>
          <div className="field">
            <label className="field__label" htmlFor={ids.password}>
              Password
            </label>
            <input
              id={ids.password}
              className="field__input"
              type="password"
              autoComplete="current-password"
              required
              value={password}
              onChange={(event) => setPassword(event.target.value)}
            />
          </div>
          {shownError ? (
            <p ref={banner} className="banner banner--error" role="alert" tabIndex={-1}>
              {shownError}
            </p>
          ) : null}
          <button type="submit" className="btn btn--filled sign-in-card__submit" disabled={signingIn} aria-busy={signingIn}>
            {signingIn ? <span className="busy" aria-hidden="true" /> : null}
            {signingIn ? "Signing in…" : "Sign in"}
          </button>
        </form>
        <hr />
        {!controller.wired ? (
          <p className="meta">{NativeSignInCopy.notWired(serviceHostName())}</p>
        ) : phase.phase === "idle" ? (
          <div className="sign-in-card__browser">
            <p className="meta">{NativeSignInCopy.wiredNote}</p>
            <button
              type="button"
              className="btn"
              aria-disabled={emailMissing || starting}
              aria-describedby={emailMissing ? ids.hint : undefined}
              onClick={() => void start("magic_link")}
            >
              {NativeSignInCopy.magicLinkButton}
            </button>
            <button type="button" className="btn" aria-disabled={starting} onClick={() => void start("google")}>
              {NativeSignInCopy.googleButton}
            </button>
            {emailMissing ? (
              <p id={ids.hint} className="meta">
                {TYPE_EMAIL_FIRST}
              </p>
            ) : null}
          </div>
        ) : (
          <div className="sign-in-card__browser">
            <p>{phase.phase === "linkSent" ? NativeSignInCopy.linkSent(phase.email) : NativeSignInCopy.browserOpen}</p>
            <button type="button" className="btn" onClick={cancel}>
              {NativeSignInCopy.cancelButton}
            </button>
          </div>
        )}
      </div>
    </main>
  );
}
