// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useMemo, useState, type ReactNode } from "react";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { CommandBus } from "../../desktop/commandBus";
import type { RunExport } from "../../desktop/export";
import { DEFAULT_PREFS, type Prefs } from "../../desktop/prefs";
import { PrefsContext } from "../../desktop/PrefsProvider";
import { ARC_READY_ELSEWHERE, ArcContext, UNPROVIDED_ARC, type ArcState } from "../../progress/arc";
import { fullReport } from "../../progress/arc/testing/arcRecords";
import { AccountContext, DeskApiContext, type AccountValue } from "../../session/accountContext";
import type { CapabilityState } from "../../session/accountState";
import { type EngineContextValue, type EngineStatus } from "../../writing-core/provider/engineContext";
import { FixedEngine } from "../../writing-core/provider/testing/FixedEngine";
import type { LocalDocument } from "../../writing-core/records";
import { localDoc, serverDoc, T0, T1 } from "../../writing-core/testing/fixtures";
import { HandOverRegistry } from "../library";
import { makeFakeDeskClient } from "../library/testing/fakeDeskClient";
import { useShellContext, type ShellContext } from "../../screen-kit/shellContext";
import { openDraftOf } from "./layout";
import { ShellFrame, type ShellViews } from "./ShellFrame";
import type { SentenceTimers } from "./useShellSentence";
import { useShellRoute } from "./useShellRoute";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => {
  vi.stubEnv("VITE_LUMENO_APP_ENV", "development");
});
afterEach(() => {
  cleanup();
  vi.unstubAllEnvs();
  Object.defineProperty(window, "innerWidth", { configurable: true, value: 1024 });
});

const views: ShellViews = {
  Sidebar: ({ activeLocalId, onOpenedDraft }) => (
    <nav aria-label="Your drafts">
      sidebar {activeLocalId ?? "none"}
      <button type="button" onClick={() => onOpenedDraft("d2")}>
        Opened d2
      </button>
    </nav>
  ),
  SidebarHandle: () => <div role="separator" aria-label="Sidebar width" />,
  ConflictPanel: ({ doc }) => <section aria-label="Conflict">conflict {doc.localId}</section>,
  VersionsPanel: ({ doc }) => <section aria-label="Version history">versions {doc.localId}</section>,
  Inspector: ({ doc, tab, onClose }) => (
    <section aria-label="Inspector">
      inspector {doc.localId} at {tab}
      <button type="button" onClick={onClose}>
        Close
      </button>
    </section>
  ),
  InspectorHandle: ({ width }) => <div role="separator" aria-label="Inspector width" aria-valuenow={width} />,
};

const conflicted = (localId: string) =>
  localDoc({
    localId,
    syncState: "conflict",
    conflict: {
      server: serverDoc(),
      mine: { contentJson: { type: "doc", content: [] }, title: "Tide", editedAt: T0 },
      preserved: true,
      conflictVersionId: null,
      detectedAt: T1,
    },
  });

interface World {
  documents: LocalDocument[];
  status?: EngineStatus;
  prefsReady?: boolean;
  prefs: Partial<Prefs>;
  caps?: Record<string, CapabilityState>;
  path?: string;
  width?: number;
  arc?: Partial<ArcState>;
  runExport?: RunExport;
}

const manualTimers: SentenceTimers = { setTimeout: () => 0, clearTimeout: () => undefined };

function mount(world: World) {
  Object.defineProperty(window, "innerWidth", { configurable: true, value: world.width ?? 1024 });
  const trace: string[] = [];
  const seen: { context: ShellContext | null; prefs: Prefs | null; homeReopening: boolean[] } = { context: null, prefs: null, homeReopening: [] };
  const bus = new CommandBus();
  const desk = makeFakeDeskClient(trace);
  const registry = new HandOverRegistry();

  const engine = {
    status: world.status ?? "ready",
    error: null,
    documents: world.documents,
    online: true,
    queueDepth: 0,
    waitingToSend: 0,
    lastPullAt: null,
    refreshing: false,
    unwritten: new Set(),
    flush: async () => void trace.push("flush"),
    createDocument: async (kind: string) => {
      trace.push(`create ${kind}`);
      return localDoc({ localId: "fresh" });
    },
    closeWindow: async () => void trace.push("closeWindow"),
    archive: async () => undefined,
    registerBeforeClose: () => () => undefined,
    registerCloseQuestion: () => () => undefined,
    trashEngine: () => null,
  } as unknown as EngineContextValue;
  const account = {
    status: "ready",
    account: null,
    capability: (word: string) => world.caps?.[word] ?? "available",
    refresh: async () => undefined,
  } as unknown as AccountValue;

  function Prefs({ children }: { children: ReactNode }) {
    const [prefs, setState] = useState<Prefs>({ ...DEFAULT_PREFS, ...world.prefs });
    seen.prefs = prefs;
    const value = useMemo(
      () => ({ prefs, ready: world.prefsReady ?? true, setPrefs: (changes: Partial<Prefs>) => setState((p) => ({ ...p, ...changes })), flush: async () => undefined }),
      [prefs],
    );
    return <PrefsContext.Provider value={value}>{children}</PrefsContext.Provider>;
  }

  function Shell() {
    const route = useShellRoute();
    const open = openDraftOf(world.documents, route.localId);
    return (
      <ShellFrame bus={bus} registry={registry} route={route} open={open} views={views} timers={manualTimers} runExport={world.runExport} />
    );
  }

  function Page({ name }: { name: string }) {
    seen.context = useShellContext();
    if (name === "home") seen.homeReopening.push(seen.context.reopening);
    return <p>page {name}</p>;
  }

  let setStatus: (status: EngineStatus) => void = () => undefined;
  function Engine({ children }: { children: ReactNode }) {
    const [status, set] = useState(engine.status);
    setStatus = set;
    const value = useMemo(() => ({ ...engine, status }), [status]);
    return <FixedEngine value={value}>{children}</FixedEngine>;
  }

  const router = createMemoryRouter(
    [
      {
        element: <Shell />,
        children: [
          { index: true, element: <Page name="home" /> },
          { path: "desk/:localId", element: <Page name="desk" /> },
          { path: "arc/:id", element: <Page name="arc" /> },
        ],
      },
    ],
    { initialEntries: [world.path ?? "/"] },
  );
  render(
    <DeskApiContext.Provider value={desk.client}>
      <AccountContext.Provider value={account}>
        <Engine>
          <ArcContext.Provider value={{ ...UNPROVIDED_ARC, ...world.arc }}>
            <Prefs>
              <RouterProvider router={router} />
            </Prefs>
          </ArcContext.Provider>
        </Engine>
      </AccountContext.Provider>
    </DeskApiContext.Provider>,
  );
  return { bus, router, trace, seen, desk, setStatus: (status: EngineStatus) => act(() => setStatus(status)) };
}

describe("the app shell's frame", () => {
  it("reopens the last open draft once, replacing the history entry", async () => {
    const app = mount({ documents: [localDoc({ localId: "d1" })], prefs: { lastOpenLocalId: "d1" } });
    expect(app.router.state.location.pathname).toBe("/desk/d1");
    expect(app.router.state.historyAction).toBe("REPLACE");
    // The reopened draft takes the caret as one opened from the sidebar does, unless the writer
    // has put focus elsewhere by the time its page is ready.
    expect(app.seen.context?.editorFocusRequest).toMatchObject({ localId: "d1", unlessFocused: true });
    await act(() => app.router.navigate("/"));
    expect(app.router.state.location.pathname).toBe("/");
  });

  it("tells the home it may yet be left for the last open draft until the desk is the route", async () => {
    const app = mount({ documents: [localDoc({ localId: "d1" })], prefs: { lastOpenLocalId: "d1" }, status: "starting" });
    expect(app.seen.context?.reopening).toBe(true);
    app.setStatus("ready");
    expect(app.router.state.location.pathname).toBe("/desk/d1");
    expect(app.seen.homeReopening.length).toBeGreaterThan(0);
    expect(app.seen.homeReopening.every((reopening) => reopening)).toBe(true);
    expect(app.seen.context?.reopening).toBe(false);
    await act(() => app.router.navigate("/"));
    expect(app.seen.context?.reopening).toBe(false);
  });

  it.each<{ name: string; world: World; reopening: boolean }>([
    { name: "preferences not read yet", world: { documents: [], prefs: {}, status: "starting", prefsReady: false }, reopening: true },
    { name: "no draft was open", world: { documents: [localDoc({ localId: "d1" })], prefs: {}, status: "starting" }, reopening: false },
    { name: "a desk is already open", world: { documents: [localDoc({ localId: "d1" })], prefs: { lastOpenLocalId: "d1" }, status: "starting", path: "/desk/d1" }, reopening: false },
    { name: "the library could not be opened", world: { documents: [], prefs: { lastOpenLocalId: "d1" }, status: "unavailable" }, reopening: false },
    { name: "the draft is no longer on the desk", world: { documents: [localDoc({ localId: "d2" })], prefs: { lastOpenLocalId: "d1" } }, reopening: false },
  ])("tells the home whether it may yet be left: $name", ({ world, reopening }) => {
    const app = mount(world);
    expect(app.seen.context?.reopening).toBe(reopening);
  });

  it("stays home when the last open draft is no longer on the desk", () => {
    const app = mount({ documents: [localDoc({ localId: "d2" })], prefs: { lastOpenLocalId: "d1" } });
    expect(app.router.state.location.pathname).toBe("/");
    expect(screen.getByText("page home")).toBeTruthy();
  });

  it("remembers the open draft in the preferences", () => {
    const app = mount({ documents: [localDoc({ localId: "d2" })], prefs: {}, path: "/desk/d2" });
    expect(app.seen.prefs?.lastOpenLocalId).toBe("d2");
  });

  it("opens a new poem on its desk with the title asked to take focus", async () => {
    const app = mount({ documents: [], prefs: {} });
    await act(() => app.bus.runAsync("new-poem"));
    expect(app.trace).toEqual(["create poem"]);
    expect(app.router.state.location.pathname).toBe("/desk/fresh");
    expect(app.seen.context?.titleFocusRequest?.localId).toBe("fresh");
  });

  it.each([
    {
      from: "quick open",
      open: async (app: ReturnType<typeof mount>) => {
        await act(() => app.bus.runAsync("quick-open"));
        fireEvent.click(await screen.findByText("Second"));
      },
    },
    { from: "the sidebar", open: async () => fireEvent.click(screen.getByRole("button", { name: "Opened d2" })) },
  ])("asks the page of a draft opened from $from for the caret", async ({ open }) => {
    const app = mount({ documents: [localDoc({ localId: "d1", title: "First" }), localDoc({ localId: "d2", title: "Second" })], prefs: {}, path: "/desk/d1" });
    await open(app);
    expect(app.seen.context?.editorFocusRequest?.localId).toBe("d2");
  });

  it.each([
    [1280, "480px"],
    [1279, "360px"],
  ])("shows the conflict panel over the inspector preference, at %i px %s wide", (width, expected) => {
    mount({ documents: [conflicted("c1")], prefs: { inspectorOpen: true }, path: "/desk/c1", width });
    const panel = screen.getByLabelText("Conflict").parentElement!;
    expect(panel.style.width).toBe(expected);
  });

  it("draws the sidebar as a rail below 900 px, and Escape closes the overlay it opens", () => {
    const app = mount({ documents: [], prefs: {}, width: 800 });
    expect(screen.queryByLabelText("Your drafts")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /^Show your drafts/ }));
    expect(screen.getByLabelText("Your drafts")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByLabelText("Your drafts")).toBeNull();
    act(() => app.bus.run("toggle-sidebar"));
    expect(screen.getByLabelText("Your drafts")).toBeTruthy();
  });

  it("leaves an Escape that something else handled alone", () => {
    const app = mount({ documents: [], prefs: {}, width: 800 });
    act(() => app.bus.run("toggle-sidebar"));
    const handled = new KeyboardEvent("keydown", { key: "Escape", cancelable: true });
    handled.preventDefault();
    act(() => void window.dispatchEvent(handled));
    expect(screen.getByLabelText("Your drafts")).toBeTruthy();
  });

  it("says the empty progress sentence at home instead of jumping", async () => {
    const app = mount({ documents: [localDoc({ localId: "d1" })], prefs: {}, path: "/desk/d1" });
    await act(async () => app.bus.run("go-progress"));
    expect(app.router.state.location.pathname).toBe("/");
    expect(app.seen.context?.sentence).toEqual({
      text: "Nothing to show yet — write today and your progress appears here.",
      tone: "polite",
      owner: "shell",
    });
  });

  it("sets the paper and stores the writer's choice on the service", async () => {
    const app = mount({ documents: [], prefs: {} });
    await act(async () => app.bus.run("theme-dark"));
    expect(app.seen.prefs?.theme).toBe("dark");
    expect(app.trace).toContain('setPreferences({"paper":"dark"})');
  });

  it("offers the export of an open draft the service has", () => {
    const app = mount({ documents: [localDoc({ localId: "d1" })], prefs: {}, path: "/desk/d1" });
    expect(app.bus.has("export-pdf")).toBe(true);
  });

  it("runs the close flow for the close and quit commands", async () => {
    const app = mount({ documents: [], prefs: {} });
    await act(() => app.bus.runAsync("close-window"));
    await act(() => app.bus.runAsync("quit"));
    expect(app.trace).toEqual(["closeWindow", "closeWindow"]);
  });

  describe("the panel slot", () => {
    const draft = localDoc({ localId: "d1" });

    it("shows the inspector at its tab with its handle when docked, and closing it turns the preference off", () => {
      const app = mount({ documents: [draft], prefs: { inspectorOpen: true, inspectorTab: "share" }, path: "/desk/d1", width: 1280 });
      expect(screen.getByLabelText("Inspector").textContent).toContain("inspector d1 at share");
      expect(screen.getByRole("separator", { name: "Inspector width" })).toBeTruthy();
      fireEvent.click(screen.getByRole("button", { name: "Close" }));
      expect(app.seen.prefs?.inspectorOpen).toBe(false);
      expect(screen.queryByLabelText("Inspector")).toBeNull();
    });

    it("draws the inspector over the page below 1,100 px without a handle, and Escape closes it", () => {
      const app = mount({ documents: [draft], prefs: { inspectorOpen: true }, path: "/desk/d1", width: 1024 });
      const panel = screen.getByLabelText("Inspector").parentElement!;
      expect(panel.className).toContain("app-shell__panel--over");
      expect(screen.queryByRole("separator", { name: "Inspector width" })).toBeNull();
      fireEvent.keyDown(window, { key: "Escape" });
      expect(app.seen.prefs?.inspectorOpen).toBe(false);
    });

    it("puts the versions panel over the inspector while revisions are not ready, and Escape closes it first", () => {
      const app = mount({ documents: [draft], prefs: { inspectorOpen: true }, path: "/desk/d1", caps: { versions_write: "absent" } });
      act(() => app.bus.run("versions"));
      expect(screen.getByLabelText("Version history").textContent).toBe("versions d1");
      expect(screen.queryByLabelText("Inspector")).toBeNull();
      fireEvent.keyDown(window, { key: "Escape" });
      expect(screen.queryByLabelText("Version history")).toBeNull();
      expect(screen.getByLabelText("Inspector")).toBeTruthy();
    });

    it("opens the inspector at revisions for the versions command when that tab is ready", () => {
      const app = mount({ documents: [draft], prefs: {}, path: "/desk/d1" });
      act(() => app.bus.run("versions"));
      expect(screen.getByLabelText("Inspector").textContent).toContain("at revisions");
      expect(screen.queryByLabelText("Version history")).toBeNull();
    });

    it("holds nothing without an open draft, whatever the preference says", () => {
      mount({ documents: [draft], prefs: { inspectorOpen: true }, path: "/" });
      expect(screen.queryByLabelText("Inspector")).toBeNull();
    });
  });

  describe("the arc request", () => {
    const written = (id: number) => ({ request: async () => ({ kind: "report" as const, report: fullReport(id) }) });

    it("opens a written report at home", async () => {
      const app = mount({ documents: [], prefs: {}, arc: written(9) });
      await act(async () => app.seen.context!.arc.ask());
      expect(app.router.state.location.pathname).toBe("/arc/9");
    });

    it("says the report is ready when the writer has moved on to a draft", async () => {
      const app = mount({ documents: [localDoc({ localId: "d1" })], prefs: {}, path: "/desk/d1", arc: { request: async () => ({ kind: "recovered", id: 4 }) } });
      await act(async () => app.seen.context!.arc.ask());
      expect(app.router.state.location.pathname).toBe("/desk/d1");
      expect(app.seen.context?.sentence).toEqual({ text: ARC_READY_ELSEWHERE, tone: "polite", owner: "shell" });
    });

    it("keeps a refusal's text until the writer leaves home, and shows nothing for an empty one", async () => {
      let text = "Sign in to ask for your arc.";
      const app = mount({ documents: [localDoc({ localId: "d1" })], prefs: {}, arc: { request: async () => ({ kind: "refusal", text }) } });
      await act(async () => app.seen.context!.arc.ask());
      expect(app.seen.context?.arc.refusal).toBe(text);
      await act(() => app.router.navigate("/desk/d1"));
      expect(app.seen.context?.arc.refusal).toBeNull();
      text = "";
      await act(async () => app.seen.context!.arc.ask());
      expect(app.seen.context?.arc.refusal).toBeNull();
    });
  });

  it("exports the open draft through the exporter, committing first, and says where it went", async () => {
    const run = vi.fn<RunExport>(async (_target, _format, fetchBytes) => {
      await fetchBytes();
      return { kind: "saved", filename: "tide.pdf", folder: "/home/poet" };
    });
    const app = mount({ documents: [localDoc({ localId: "d1" })], prefs: {}, path: "/desk/d1", runExport: run });
    app.desk.reply("exportDraft", { bytes: new ArrayBuffer(1), contentType: "application/pdf", filename: null });
    await act(() => app.bus.runAsync("export-pdf"));
    expect(run).toHaveBeenCalledWith({ kind: "draft", id: 7, title: "Tide" }, "pdf", expect.any(Function));
    const exported = app.trace.indexOf('exportDraft(7,"pdf")');
    expect(app.trace.indexOf("flush")).toBeGreaterThanOrEqual(0);
    expect(app.trace.indexOf("flush")).toBeLessThan(exported);
    expect(app.seen.context?.sentence).toEqual({ text: "Saved tide.pdf in /home/poet.", tone: "polite", whole: true });
  });
});
