/// Follows the session: the opening paragraph while the keychain is read, the sign-in route for
/// a signed-out writer, and for a signed-in one the engine, the account and the app shell, built
/// afresh for every user id.

import { useContext, useState, type ComponentType, type ReactNode } from "react";
import { Navigate } from "react-router-dom";

import { runCloseFlow } from "../desktop/closeFlow";
import { PrefsContext } from "../desktop/PrefsProvider";
import { schemaForKind } from "../editor/schema";
import { AccountProvider } from "../session/AccountProvider";
import { hostAccountProps } from "../session/hostWiring";
import { useAuth } from "../session/useAuth";
import { AccountProbe, EngineProbe } from "../testing/HookProbe";
import { EngineProvider } from "../writing-core/provider/EngineProvider";
import { hostEngineServices } from "../writing-core/provider/hostEngineServices";
import type { EngineState } from "../writing-core/provider/engineContext";
import { sameFields, useEngineState } from "../writing-core/provider/useEngineState";
import { AppShell } from "./AppShell";

export const OPENING_SENTENCE = "Opening Lumeno…";

// Compiled out (with the probe) unless the bundle is built for a test-hook host.
const testHooks = import.meta.env.VITE_LUMENO_TEST_HOOKS === "1";

/// The providers one signed-in writer's shell lives in.
export type SignedInFrame = ComponentType<{ userId: string; children: ReactNode }>;

const accountInputs = ({ status, lastPullAt }: EngineState) => ({ status, lastPullAt });

function HostAccount({ children }: { children: ReactNode }) {
  const engine = useEngineState(accountInputs, sameFields);
  return (
    <AccountProvider {...hostAccountProps()} engineStatus={engine.status} lastPullAt={engine.lastPullAt}>
      {children}
    </AccountProvider>
  );
}

function HostFrame({ children }: { userId: string; children: ReactNode }) {
  // The engine sits below the editor and the desktop layer: they hand it the schemas, the close
  // flow and the preferences here. The provider keeps the services of its first render.
  const [services] = useState(() => hostEngineServices({ schemaForKind, closeFlow: runCloseFlow }));
  const prefs = useContext(PrefsContext);
  return (
    <EngineProvider services={services} prefs={prefs}>
      {testHooks && <EngineProbe />}
      <HostAccount>
        {testHooks && <AccountProbe />}
        {children}
      </HostAccount>
    </EngineProvider>
  );
}

export interface SessionGateProps {
  /// The engine and account around the shell; the host's unless a test gives its own.
  frame?: SignedInFrame;
  shell?: ReactNode;
}

export function SessionGate({ frame: Frame = HostFrame, shell = <AppShell /> }: SessionGateProps) {
  const { status, userId } = useAuth();
  if (status === "loading") {
    return (
      <div className="session-opening">
        <p className="meta">{OPENING_SENTENCE}</p>
      </div>
    );
  }
  if (status === "anon") return <Navigate to="/sign-in" replace />;
  // The key tears the engine, the account and the shell down whenever the writer changes.
  return (
    <Frame key={userId ?? ""} userId={userId ?? ""}>
      {shell}
    </Frame>
  );
}
