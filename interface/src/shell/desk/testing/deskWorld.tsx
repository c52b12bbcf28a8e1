/// The desk route over a real engine and an in-memory library, inside a memory router whose
/// outlet hands a recording shell context, with the account's capabilities and the analysis
/// state faked. Tests type through the live editor view.

import { act, screen } from "@testing-library/react";
import { TextSelection } from "prosemirror-state";
import { Fragment, StrictMode, useState, type ReactNode } from "react";
import { EditorView } from "prosemirror-view";
import { MemoryRouter, Outlet, Route, Routes, useLocation, useNavigate } from "react-router-dom";
import { vi } from "vitest";

import { CommandBus } from "../../../desktop/commandBus";
import { CraftAnalysisContext, DEFAULT_CRAFT_ANALYSIS_STATE, type CraftAnalysisState, type InsertAtCaret } from "../../../editor";
import { AccountContext, type AccountValue } from "../../../session/accountContext";
import type { CapabilityState } from "../../../session/accountState";
import { libraryFileName } from "../../../writing-core/fileName";
import type { LocalDocument, PendingOp } from "../../../writing-core";
import { makeWorld, ORIGIN, type WorldOptions } from "../../../writing-core/provider/testing/providerWorld";
import { DeskToolsContext, UNBOUND_DESK_TOOLS, type DeskTools } from "../../../tools/desk";
import { HandOverRegistry } from "../../library";
import type { FocusRequest, ShellContext, TitleFieldReport } from "../../../screen-kit/shellContext";
import { DeskRoute } from "../DeskRoute";

export const FILE = libraryFileName({ origin: ORIGIN, userId: "writer-1" });

type DeskWorldOptions = WorldOptions & {
  documents?: LocalDocument[];
  pendingOps?: PendingOp[];
  at?: string;
  capabilities?: Record<string, CapabilityState>;
  craft?: Partial<CraftAnalysisState>;
  goneBusy?: boolean;
  tools?: Partial<DeskTools>;
  titleFocusRequest?: FocusRequest;
  editorFocusRequest?: FocusRequest;
  /// Mounts under StrictMode, which runs every effect's setup, cleanup and setup again.
  strict?: boolean;
};

type PluginViews = { updatePluginViews: (...args: unknown[]) => void };

let captured: EditorView[] = [];

/// Every editor view built while the test runs, newest last.
function captureViews(): EditorView[] {
  const proto = EditorView.prototype as unknown as PluginViews;
  if (vi.isMockFunction(proto.updatePluginViews)) return captured;
  const views: EditorView[] = [];
  captured = views;
  const original = proto.updatePluginViews;
  vi.spyOn(proto, "updatePluginViews").mockImplementation(function (this: EditorView, ...args: unknown[]) {
    if (!views.includes(this)) views.push(this);
    return original.apply(this, args);
  });
  return views;
}

/// The view measures text through ranges, which jsdom does not lay out: every range measures
/// as an empty box at the origin.
function measurableRanges(): void {
  const proto = Range.prototype as Partial<Pick<Range, "getClientRects" | "getBoundingClientRect">>;
  proto.getClientRects ??= () => [] as unknown as DOMRectList;
  proto.getBoundingClientRect ??= () => new DOMRect(0, 0, 0, 0);
}

export function deskWorld(options: DeskWorldOptions = {}) {
  measurableRanges();
  const documents = Object.fromEntries((options.documents ?? []).map((doc) => [doc.localId, doc]));
  const pendingOps = Object.fromEntries((options.pendingOps ?? []).map((op) => [op.opId, op]));
  const file = { owner: { origin: ORIGIN, userId: "writer-1" }, documents, pendingOps };
  const world = makeWorld({ files: { [FILE]: JSON.stringify(file) }, ...options });
  const trace: string[] = [];
  const views = captureViews();
  const bus = new CommandBus();
  const registry = new HandOverRegistry();
  const titleFields = new Map<string, TitleFieldReport | null>();
  let inserter: InsertAtCaret | null = null;
  let location = "";

  const shell: ShellContext = {
    bus,
    titleFocusRequest: options.titleFocusRequest ?? null,
    requestTitleFocus: (localId) => trace.push(`title-focus:${localId}`),
    editorFocusRequest: options.editorFocusRequest ?? null,
    saySentence: (sentence) => trace.push(`say:${sentence.text}`),
    sentence: null,
    regionFocus: null,
    arc: { pending: false, refusal: null, ask: () => undefined },
    trash: { busy: false, restore: () => undefined, trashBook: () => undefined },
    gone: {
      busy: options.goneBusy ?? false,
      keep: (draft) => trace.push(`keep:${draft.localId}`),
      remove: (draft) => trace.push(`remove:${draft.localId}`),
      registerHandOver: (localId, handOver) => registry.register(localId, handOver),
      errorFor: () => null,
      sayArrival: (text) => trace.push(`arrival:${text}`),
    },
    reportTrimming: (localId, trimming) => trace.push(`trimming:${localId}:${trimming}`),
    reportTitleField: (localId, field) => titleFields.set(localId, field),
    openNew: () => undefined,
    reopening: false,
  };

  const accountOf = (capabilities: Record<string, CapabilityState>): AccountValue => ({
    status: "ready",
    account: null,
    capability: (word) => capabilities[word] ?? "available",
    refresh: async () => undefined,
  });
  let setAccount: ((account: AccountValue) => void) | null = null;
  let capabilities = options.capabilities ?? {};
  /// The account as the providers hand it on, replaced whole when a capability changes.
  function Account({ children }: { children: ReactNode }) {
    const [account, set] = useState(() => accountOf(capabilities));
    setAccount = set;
    return <AccountContext.Provider value={account}>{children}</AccountContext.Provider>;
  }
  const craft: CraftAnalysisState = {
    ...DEFAULT_CRAFT_ANALYSIS_STATE,
    publishDesk: (desk) => trace.push(`publish:${desk.localId}:${desk.editable}`),
    registerInsert: (insert) => {
      inserter = insert;
    },
    ...options.craft,
  };
  let setCraftState: ((craft: CraftAnalysisState) => void) | null = null;
  /// The analysis state as its provider hands it on, replaced whole when a test changes it.
  function Craft({ children }: { children: ReactNode }) {
    const [value, set] = useState(craft);
    setCraftState = set;
    return <CraftAnalysisContext.Provider value={value}>{children}</CraftAnalysisContext.Provider>;
  }

  let navigate: ((path: string) => void) | null = null;
  function Where() {
    location = useLocation().pathname;
    navigate = useNavigate();
    return null;
  }

  world.mount(
    <Account>
      <DeskToolsContext.Provider value={{ ...UNBOUND_DESK_TOOLS, ...options.tools }}>
        <Craft>
          <MemoryRouter initialEntries={[options.at ?? "/desk/local-0001"]}>
            <Where />
            <Routes>
              <Route element={<Outlet context={shell} />}>
                <Route path="/desk/:localId" element={<DeskRoute />} />
                <Route path="/" element={<p>Library home</p>} />
              </Route>
            </Routes>
          </MemoryRouter>
        </Craft>
      </DeskToolsContext.Provider>
    </Account>,
    options.strict ? StrictMode : Fragment,
  );

  const view = () => {
    const last = views[views.length - 1];
    if (!last || last.isDestroyed) throw new Error("no live editor");
    return last;
  };

  return {
    world,
    trace,
    bus,
    registry,
    shell,
    view,
    titleField: (localId = "local-0001") => titleFields.get(localId) ?? null,
    inserter: () => inserter,
    location: () => location,
    go: (path: string) => act(() => navigate?.(path)),
    /// The account's capability changes, as when it loads after the page opened.
    setCapability: (word: string, state: CapabilityState) =>
      act(() => {
        capabilities = { ...capabilities, [word]: state };
        setAccount?.(accountOf(capabilities));
      }),
    ready: () => world.flushAll(),
    stored: (localId = "local-0001") => world.value().documents.find((doc) => doc.localId === localId) ?? null,
    /// The analysis state changes, as when a new analysis of the poem arrives.
    setCraft: (over: Partial<CraftAnalysisState>) => act(() => setCraftState?.({ ...craft, ...over })),
    /// Selects from `from` to `to` in the editor.
    select: (from: number, to: number) =>
      act(() => {
        const v = view();
        v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, from, to)));
      }),
    /// Types at the end of the first line, as one editor transaction.
    type: (text: string) =>
      act(() => {
        const v = view();
        const end = v.state.doc.firstChild!.nodeSize - 1;
        v.dispatch(v.state.tr.insertText(text, end));
      }),
    /// Lets the page's next animation frame run, where the gutter measures the words' changes.
    frame: () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()))),
    /// Lets the controller's timers run, then every promise they started.
    advance: async (ms: number) => {
      await act(async () => {
        vi.advanceTimersByTime(ms);
      });
      await world.flushAll();
    },
    titleInput: () => screen.getByRole("textbox", { name: /title$/ }) as HTMLInputElement,
  };
}
