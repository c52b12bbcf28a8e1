// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { useContext, useState, type ReactNode } from "react";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_PREFS } from "../desktop/prefs";
import { useCraftAnalysisState, type CraftAnalysisState } from "../editor";
import { PrefsContext } from "../desktop/PrefsProvider";
import type { RunExport } from "../desktop/export";
import { AccountContext, DeskApiContext, type AccountValue } from "../session/accountContext";
import { AuthContext, type AuthValue } from "../session/authContext";
import { type EngineContextValue } from "../writing-core/provider/engineContext";
import { FixedEngine } from "../writing-core/provider/testing/FixedEngine";
import { localDoc, T1 } from "../writing-core/testing/fixtures";
import type { ShellViews } from "./app/ShellFrame";
import { AppShell } from "./AppShell";
import { makeFakeDeskClient } from "./library/testing/fakeDeskClient";
import { BookExportContext } from "./screens";
import { useShellContext, type ShellContext } from "../screen-kit/shellContext";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => vi.stubEnv("VITE_LUMENO_APP_ENV", "development"));
afterEach(() => {
  cleanup();
  vi.unstubAllEnvs();
});

/// Renders of the frame, which draws the sidebar on each of its renders.
const rendered = { frame: 0 };

const views: ShellViews = {
  Sidebar: ({ activeLocalId }) => {
    rendered.frame += 1;
    return <nav aria-label="Your drafts">open {activeLocalId ?? "none"}</nav>;
  },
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
  const seen: { context: ShellContext | null; bookExport: RunExport | null; craft: CraftAnalysisState | null } = {
    context: null,
    bookExport: null,
    craft: null,
  };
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
    registerCloseQuestion: () => () => undefined,
  } as unknown as EngineContextValue;
  const account = { status: "loading", account: null, capability: () => "unknown", refresh: async () => undefined } as unknown as AccountValue;
  const prefs = { prefs: DEFAULT_PREFS, ready: true, setPrefs: () => undefined, flush: async () => undefined };
  function Page() {
    seen.context = useShellContext();
    seen.bookExport = useContext(BookExportContext);
    seen.craft = useCraftAnalysisState();
    return <p>the page</p>;
  }
  // The engine's value changes below the router, as the provider's does in the application.
  let setEngine: (value: EngineContextValue) => void = () => undefined;
  function ChangingEngine({ children }: { children: ReactNode }) {
    const [value, set] = useState(engine);
    setEngine = set;
    return <FixedEngine value={value}>{children}</FixedEngine>;
  }
  const router = createMemoryRouter(
    [
      {
        element: (
          <ChangingEngine>
            <AppShell views={views} runExport={runExport} />
          </ChangingEngine>
        ),
        children: [{ path: "*", element: <Page /> }],
      },
    ],
    { initialEntries: [path] },
  );
  const wrap = (children: ReactNode) => (
    <AuthContext.Provider value={auth}>
      <DeskApiContext.Provider value={makeFakeDeskClient().client}>
        <AccountContext.Provider value={account}>
          <PrefsContext.Provider value={prefs}>{children}</PrefsContext.Provider>
        </AccountContext.Provider>
      </DeskApiContext.Provider>
    </AuthContext.Provider>
  );
  render(wrap(<RouterProvider router={router} />));
  /// A new value of the engine with `fields` changed, as the provider gives one on a change.
  let current = engine;
  const change = (fields: Partial<EngineContextValue>) => {
    current = { ...current, ...fields };
    setEngine(current);
  };
  return { seen, trace, runExport, change };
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

  it("renders the frame again only for an engine change it shows", () => {
    const open = localDoc({ localId: "d1", id: 1 });
    const other = localDoc({ localId: "d2", id: 2 });
    const app = mount("/desk/d1", [open, other]);
    const steps: Array<[string, Partial<EngineContextValue>, number]> = [
      ["another draft is saved", { documents: [open, { ...other, serverRev: 9 }] }, 0],
      ["words come to wait for the service", { waitingToSend: 2 }, 1],
      ["another draft starts sending", { documents: [open, { ...other, serverRev: 9, syncState: "syncing" }] }, 0],
      ["more words wait", { waitingToSend: 3 }, 0],
      ["the open draft is saved", { documents: [{ ...open, serverRev: 9 }, other] }, 1],
      ["the page goes offline", { online: false }, 1],
    ];
    for (const [name, fields, expected] of steps) {
      const before = rendered.frame;
      act(() => app.change(fields));
      expect(rendered.frame - before, name).toBe(expected);
    }
  });

  it("renders the frame again for the open poem's desk report, not for its analysis running", async () => {
    const app = mount("/desk/p1", [localDoc({ localId: "p1", id: 5, kind: "poem" })]);
    const before = rendered.frame;
    await act(async () => app.seen.craft!.publishDesk({ localId: "p1", editable: true, hasCells: false }));
    await act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
    // The run started and ended: this fake service has no analysis to give.
    expect(app.seen.craft).toMatchObject({ analysing: false, refusal: "other", desk: { editable: true } });
    expect(rendered.frame - before).toBe(1);
  });

  it("treats a gone draft's desk as no open draft for the shell's commands", async () => {
    const app = mount("/desk/g1");
    await act(() => app.seen.context!.bus.runAsync("archive-poem"));
    expect(app.trace).toEqual([]);
  });
});
