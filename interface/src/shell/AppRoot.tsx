/// The providers every screen lives under, outermost first: preferences (they paint the paper
/// and restore the window even before sign-in), the session, the browser sign-in hand-over,
/// then, for a signed-in writer, one engine and account per user id.

import type { ReactNode } from "react";

import { hostBoundsWindow, openHostKeyValueFile } from "../desktop/hostPorts";
import { PrefsProvider } from "../desktop/PrefsProvider";
import { AccountProvider } from "../session/AccountProvider";
import { AuthProvider } from "../session/AuthProvider";
import { hostAccountProps, hostNativeAuthProps, hostSessionDeps } from "../session/hostWiring";
import { NativeAuthProvider } from "../session/NativeAuthProvider";
import { useAuth } from "../session/useAuth";
import { EngineProbe, HookProbe } from "../testing/HookProbe";
import { EngineProvider } from "../writing-core/provider/EngineProvider";
import { hostEngineServices } from "../writing-core/provider/hostEngineServices";
import { useEngine } from "../writing-core/provider/useEngine";

export const OPENING_SENTENCE = "Opening Lumeno…";

// Compiled out (with the probes) unless the bundle is built for a test-hook host.
const testHooks = import.meta.env.VITE_LUMENO_TEST_HOOKS === "1";

function SignedInAccount({ children }: { children?: ReactNode }) {
  const engine = useEngine();
  return (
    <AccountProvider {...hostAccountProps()} engineStatus={engine.status} lastPullAt={engine.lastPullAt}>
      {children}
    </AccountProvider>
  );
}

function SessionGate({ signedIn, signedOut }: { signedIn: ReactNode; signedOut: ReactNode }) {
  const auth = useAuth();
  if (auth.status === "loading") return <p className="meta">{OPENING_SENTENCE}</p>;
  if (auth.status !== "authed" || auth.userId === null) return <>{signedOut}</>;
  return (
    <EngineProvider key={auth.userId} services={hostEngineServices()}>
      <SignedInAccount>
        {testHooks && <EngineProbe />}
        {signedIn}
      </SignedInAccount>
    </EngineProvider>
  );
}

export function AppRoot({ signedIn, signedOut }: { signedIn: ReactNode; signedOut: ReactNode }) {
  return (
    <PrefsProvider openStore={openHostKeyValueFile} window={hostBoundsWindow}>
      <AuthProvider deps={hostSessionDeps()}>
        <NativeAuthProvider {...hostNativeAuthProps()}>
          {testHooks && <HookProbe />}
          <SessionGate signedIn={signedIn} signedOut={signedOut} />
        </NativeAuthProvider>
      </AuthProvider>
    </PrefsProvider>
  );
}
