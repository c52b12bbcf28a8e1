// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { useContext, type ReactNode } from "react";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_PREFS } from "../desktop/prefs";
import { PrefsContext } from "../desktop/PrefsProvider";
import type { RunExport } from "../desktop/export";
import { AccountContext, DeskApiContext, type AccountValue } from "../session/accountContext";
import { AuthContext, type AuthValue } from "../session/authContext";
import { EngineContext, type EngineContextValue } from "../writing-core/provider/engineContext";
import { localDoc, T1 } from "../writing-core/testing/fixtures";
import type { ShellViews } from "./app/ShellFrame";
import { AppShell } from "./AppShell";
import { makeFakeDeskClient } from "./library/testing/fakeDeskClient";
import { BookExportContext } from "./screens";
import { useShellContext, type ShellContext } from "./shellContext";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => vi.stubEnv("VITE_LUMENO_APP_ENV", "development"));
afterEach(() => {
  cleanup();
  vi.unstubAllEnvs();
});

const views: ShellViews = {
  Sidebar: ({ activeLocalId }) => <nav aria-label="Your drafts">open {activeLocalId ?? "none"}</nav>,
  SidebarHandle: () => null,
  ConflictPanel: () => null,
  VersionsPanel: () => null,
  Inspector: () => null,
  InspectorHandle: () => null,
};

const auth = {
  bindSession: () => ({ getToken: () => "token", handleUnauthorized: () => undefined }),
} as unknown as AuthValue;

function mount(path: string, documents = [localDoc({ localId: "d1" }), localDoc({ localId: "g1", serverGoneAt: T1 })]) {
  const trace: string[] = [];
  const seen: { context: ShellContext | null; bookExport: RunExport | null } = { context: null, bookExport: null };
  const runExport: RunExport = async () => ({ kind: "cancelled" });
  const engine = {
    status: "starting",
    documents,
    online: true,
    waitingToSend: 0,
    lastPullAt: null,
    flush: async () => void trace.push("flush"),
    archive: async (localId: string) => void trace.push(`archive ${localId}`),
    registerBeforeClose: () => () => undefined,
  } as unknown as EngineContextValue;
  const account = { status: "loading", account: null, capability: () => "unknown", refresh: async () => undefined } as unknown as AccountValue;
  const prefs = { prefs: DEFAULT_PREFS, ready: true, setPrefs: () => undefined, flush: async () => undefined };
  function Page() {
    seen.context = useShellContext();
    seen.bookExport = useContext(BookExportContext);
    return <p>the page</p>;
  }
  const router = createMemoryRouter(
    [{ element: <AppShell views={views} runExport={runExport} />, children: [{ path: "*", element: <Page /> }] }],
    { initialEntries: [path] },
  );
  const wrap = (children: ReactNode) => (
    <AuthContext.Provider value={auth}>
      <DeskApiContext.Provider value={makeFakeDeskClient().client}>
        <AccountContext.Provider value={account}>
          <EngineContext.Provider value={engine}>
            <PrefsContext.Provider value={prefs}>{children}</PrefsContext.Provider>
          </EngineContext.Provider>
        </AccountContext.Provider>
      </DeskApiContext.Provider>
    </AuthContext.Provider>
  );
  render(wrap(<RouterProvider router={router} />));
  return { seen, trace, runExport };
}

describe("the app shell", () => {
  it("hands the route's page its context inside the provider slots, with save-now on the bus", async () => {
    const app = mount("/desk/d1");
    expect(screen.getByText("the page")).toBeTruthy();
    expect(screen.getByLabelText("Your drafts").textContent).toBe("open d1");
    await act(() => app.seen.context!.bus.runAsync("save-now"));
    await act(() => app.seen.context!.bus.runAsync("archive-poem"));
    expect(app.trace).toEqual(["flush", "archive d1"]);
  });

  it("hands the book page the shell's export flow", () => {
    const app = mount("/project/3");
    expect(app.seen.bookExport).toBe(app.runExport);
  });

  it("treats a gone draft's desk as no open draft for the shell's commands", async () => {
    const app = mount("/desk/g1");
    await act(() => app.seen.context!.bus.runAsync("archive-poem"));
    expect(app.trace).toEqual([]);
  });
});
