/// The route tree: the router keeps the route in the address's fragment (the document stays
/// index.html), the session, browser hand-over and preference providers sit around the routes,
/// and every route but the sign-in screen lives in the session gate's app shell. All of it waits
/// for the claim on the data folder, so a second session of the application reads nothing.

import type { ReactNode } from "react";
import { HashRouter, Navigate, Route, Routes } from "react-router-dom";

import { hostBoundsWindow, openHostKeyValueFile } from "../desktop/hostPorts";
import { PrefsProvider } from "../desktop/PrefsProvider";
import { AuthProvider } from "../session/AuthProvider";
import { hostNativeAuthProps, hostSessionDeps } from "../session/hostWiring";
import { NativeAuthProvider } from "../session/NativeAuthProvider";
import { useAuth } from "../session/useAuth";
import { HookProbe } from "../testing/HookProbe";
import { LazyArcReportRoute, LazyBookRoute, LazySignInScreen, LazyTrashView } from "./app/firstUse";
import { LazyDeskRoute } from "./desk/LazyDeskRoute";
import { LibraryClaimGate } from "./LibraryClaimGate";
import { LibraryHome } from "./screens/LibraryHome";
import { TrashedDraftView } from "./screens/TrashedDraftView";
import { SessionGate, type SessionGateProps } from "./SessionGate";

// Compiled out (with the probe) unless the bundle is built for a test-hook host.
const testHooks = import.meta.env.VITE_LUMENO_TEST_HOOKS === "1";

/// The window's one outer element. It names the session, so a journey can tell the screens apart.
function AppFrame({ children }: { children: ReactNode }) {
  const { status } = useAuth();
  const session = status === "authed" ? "signed-in" : status === "anon" ? "signed-out" : "opening";
  return (
    <div className="app-frame" data-session={session}>
      {children}
    </div>
  );
}

/// The routes without their router and providers, so tests can mount them in a memory router.
export function AppRouteTable({ gate }: { gate?: SessionGateProps }) {
  return (
    <AppFrame>
      <Routes>
        <Route path="/sign-in" element={<LazySignInScreen />} />
        <Route element={<SessionGate {...gate} />}>
          <Route index element={<LibraryHome />} />
          <Route path="desk/:localId" element={<LazyDeskRoute TrashedView={TrashedDraftView} />} />
          <Route path="project/:projectId" element={<LazyBookRoute />} />
          <Route path="arc/:id" element={<LazyArcReportRoute />} />
          <Route path="trash" element={<LazyTrashView />} />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Route>
      </Routes>
    </AppFrame>
  );
}

export function AppRoutes() {
  return (
    <LibraryClaimGate>
      <HashRouter>
        <AuthProvider deps={hostSessionDeps()}>
          <NativeAuthProvider {...hostNativeAuthProps()}>
            <PrefsProvider openStore={openHostKeyValueFile} window={hostBoundsWindow}>
              {testHooks && <HookProbe />}
              <AppRouteTable />
            </PrefsProvider>
          </NativeAuthProvider>
        </AuthProvider>
      </HashRouter>
    </LibraryClaimGate>
  );
}
