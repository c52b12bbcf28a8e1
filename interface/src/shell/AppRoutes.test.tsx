// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { useEffect, type ReactNode } from "react";
import { createMemoryRouter, Outlet, RouterProvider, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_PREFS } from "../desktop/prefs";
import { PrefsContext } from "../desktop/PrefsProvider";
import { ArcContext, UNPROVIDED_ARC } from "../progress/arc";
import { fullReport } from "../progress/arc/testing/arcRecords";
import { AuthContext, type AuthValue } from "../session/authContext";
import type { SessionStatus } from "../session/sessionController";
import { type EngineContextValue } from "../writing-core/provider/engineContext";
import { FixedEngine } from "../writing-core/provider/testing/FixedEngine";
import { AppRouteTable } from "./AppRoutes";
import { OPENING_SENTENCE } from "./SessionGate";
import type { ShellContext } from "../screen-kit/shellContext";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The sign-in screen names the service, which it reads from the build's environment.
beforeEach(() => vi.stubEnv("VITE_LUMENO_APP_ENV", "development"));
afterEach(() => {
  cleanup();
  vi.unstubAllEnvs();
});

const prefs = { prefs: DEFAULT_PREFS, ready: true, setPrefs: () => undefined, flush: async () => undefined };

/// Stands in for the app shell; the library home itself is left out, it needs a whole engine.
function ShellProbe() {
  const { pathname } = useLocation();
  return (
    <>
      <p>the shell</p>
      {pathname !== "/" && <Outlet />}
    </>
  );
}

/// Stands in for the app shell around a report route: the shell's record and a kept report.
function ArcShellProbe() {
  const shell = { saySentence: () => undefined, sentence: null } as unknown as ShellContext;
  const report = fullReport(7, { next: "Try **one** long poem." });
  return (
    <FixedEngine value={{ online: true } as EngineContextValue}>
      <ArcContext.Provider value={{ ...UNPROVIDED_ARC, reportFor: (id) => (id === 7 ? report : null) }}>
        <Outlet context={shell} />
      </ArcContext.Provider>
    </FixedEngine>
  );
}

function session(status: SessionStatus, userId: string | null = null): AuthValue {
  return { status, userId, error: null, clearError: () => undefined, signIn: async () => undefined } as unknown as AuthValue;
}

function mount(path: string, auth: AuthValue, shell = <ShellProbe />) {
  const frames: string[] = [];
  function Frame({ userId, children }: { userId: string; children: ReactNode }) {
    useEffect(() => {
      frames.push(`mount ${userId}`);
      return () => void frames.push(`unmount ${userId}`);
    }, [userId]);
    return <div data-frame={userId}>{children}</div>;
  }
  let current = auth;
  const tree = () => (
    <PrefsContext.Provider value={prefs}>
      <AuthContext.Provider value={current}>
        <RouterProvider router={router} />
      </AuthContext.Provider>
    </PrefsContext.Provider>
  );
  const router = createMemoryRouter([{ path: "*", element: <AppRouteTable gate={{ frame: Frame, shell }} /> }], {
    initialEntries: [path],
  });
  const view = render(tree());
  return {
    router,
    frames,
    session: () => document.querySelector("[data-session]")?.getAttribute("data-session"),
    change(next: AuthValue) {
      current = next;
      act(() => view.rerender(tree()));
    },
  };
}

describe("the routes and the session gate", () => {
  it("shows only the opening sentence while the session loads", () => {
    const app = mount("/", session("loading"));
    expect(screen.getByText(OPENING_SENTENCE)).toBeTruthy();
    expect(screen.queryByText("the shell")).toBeNull();
    expect(app.session()).toBe("opening");
  });

  it("sends a signed-out writer at a desk route to the sign-in screen, replacing the entry", () => {
    const app = mount("/desk/abc", session("anon"));
    expect(app.router.state.location.pathname).toBe("/sign-in");
    expect(app.router.state.historyAction).toBe("REPLACE");
    expect(app.session()).toBe("signed-out");
  });

  it("lands any address outside the table on the library home without an entry of its own", () => {
    const app = mount("/no/such/place", session("authed", "u1"));
    expect(app.router.state.location.pathname).toBe("/");
    expect(app.router.state.historyAction).toBe("REPLACE");
    expect(screen.getByText("the shell")).toBeTruthy();
    expect(app.session()).toBe("signed-in");
  });

  it("builds the engine, account and shell afresh for another user and tears them down on sign-out", () => {
    const app = mount("/", session("authed", "u1"));
    app.change(session("authed", "u1"));
    app.change(session("authed", "u2"));
    app.change(session("anon"));
    expect(app.frames).toEqual(["mount u1", "unmount u1", "mount u2", "unmount u2"]);
    expect(app.router.state.location.pathname).toBe("/sign-in");
  });

  it("shows a writer's-arc report at /arc/:id with its prose read as markup, once its script has loaded", async () => {
    const app = mount("/arc/7", session("authed", "u1"), <ArcShellProbe />);
    expect(app.router.state.location.pathname).toBe("/arc/7");
    expect(screen.getByRole("status", { name: "Loading this report" })).toBeTruthy();
    expect((await screen.findByText("one")).tagName).toBe("STRONG");
  });
});
