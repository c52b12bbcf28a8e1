/// The contexts the screens read, as plain values a test fills in: engine, session, account,
/// preferences, books, trash, progress and the shell's record, under a memory router whose
/// current address a test can read.

import { cleanup, render } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { MemoryRouter, Outlet, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, vi } from "vitest";
import { CommandBus } from "../../../desktop/commandBus";
import { DEFAULT_PREFS, type Prefs } from "../../../desktop/prefs";
import { PrefsContext, type PrefsContextValue } from "../../../desktop/PrefsProvider";
import { ProgressContext, UNPROVIDED_PROGRESS, type ProgressState } from "../../../progress";
import { AccountContext, DeskApiContext, type AccountValue } from "../../../session/accountContext";
import type { CapabilityState } from "../../../session/accountState";
import { AuthContext, type AuthValue } from "../../../session/authContext";
import type { DeskApiClient } from "../../../session/deskApiClient";
import { NativeAuthContext, type NativeAuthValue } from "../../../session/nativeAuthContext";
import { UNWIRED_NATIVE_AUTH } from "../../../session/nativeAuthController";
import { type EngineContextValue } from "../../../writing-core/provider/engineContext";
import { FixedEngine } from "../../../writing-core/provider/testing/FixedEngine";
import { serviceIdsOf } from "../../../writing-core/provider/serviceIds";
import { PROJECTS_OUTSIDE_PROVIDER, ProjectsContext, type ProjectsState } from "../../library/projectsState";
import { TRASH_OUTSIDE_PROVIDER, TrashContext, type TrashState } from "../../library/trashState";
import type { ShellContext } from "../../../screen-kit/shellContext";

// State updates from fake replies are wrapped in act; React checks this flag to accept them.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The sentences that name the service read its host from the build's environment.
vi.stubEnv("VITE_LUMENO_APP_ENV", "development");

// Vitest runs without globals here, so the library's own unmount-after-each is not installed.
afterEach(cleanup);

export interface World {
  engine: EngineContextValue;
  auth: AuthValue;
  nativeAuth: NativeAuthValue;
  capabilities: Record<string, CapabilityState>;
  client: DeskApiClient;
  prefs: PrefsContextValue;
  projects: ProjectsState;
  trash: TrashState;
  progress: ProgressState;
  shell: ShellContext;
  /// The router's address after every change, latest last.
  locations: string[];
}

export function makeEngine(over: Partial<EngineContextValue> = {}): EngineContextValue {
  return {
    status: "ready",
    error: null,
    documents: [],
    online: true,
    queueDepth: 0,
    waitingToSend: 0,
    lastPullAt: null,
    refreshing: false,
    unwritten: new Set(),
    serviceIds: serviceIdsOf(over.documents ?? []),
    refresh: vi.fn(async () => undefined),
    flush: vi.fn(async () => undefined),
    countWaiting: vi.fn(async () => 0),
    createDocument: vi.fn(async () => null),
    edit: vi.fn(async () => undefined),
    resolveConflict: vi.fn(async () => undefined),
    archive: vi.fn(async () => undefined),
    forgetDocument: vi.fn(async () => true),
    adoptFiling: vi.fn(async () => undefined),
    openLease: vi.fn(),
    keepAsNew: vi.fn(async () => null),
    isKept: vi.fn(() => false),
    deleteGone: vi.fn(async () => true),
    whenCreated: vi.fn(async () => null),
    trashEngine: vi.fn(() => null),
    pullDocument: vi.fn(async () => null),
    closeWindow: vi.fn(async () => undefined),
    registerBeforeClose: vi.fn(() => () => undefined),
    registerCloseQuestion: () => () => undefined,
    listVersions: vi.fn(async () => null),
    loadVersion: vi.fn(async () => null),
    storedDocument: vi.fn(async () => null),
    ...over,
  } as EngineContextValue;
}

export function makeAuth(over: Partial<AuthValue> = {}): AuthValue {
  return {
    status: "anon",
    userId: null,
    error: null,
    signIn: vi.fn(async () => undefined),
    adoptToken: vi.fn(async () => undefined),
    signOut: vi.fn(async () => undefined),
    handleUnauthorized: vi.fn(),
    getToken: () => null,
    bindSession: vi.fn(),
    hasSession: () => false,
    tokenErrorFor: () => null,
    clearError: vi.fn(),
    ...over,
  } as AuthValue;
}

export function makeShell(over: Partial<ShellContext> = {}): ShellContext {
  return {
    bus: new CommandBus(),
    titleFocusRequest: null,
    requestTitleFocus: vi.fn(),
    editorFocusRequest: null,
    saySentence: vi.fn(),
    sentence: null,
    regionFocus: null,
    arc: { pending: false, refusal: null, ask: vi.fn() },
    trash: { busy: false, restore: vi.fn(), trashBook: vi.fn() },
    gone: {
      busy: false,
      keep: vi.fn(),
      remove: vi.fn(),
      registerHandOver: vi.fn(() => () => undefined),
      errorFor: () => null,
      sayArrival: vi.fn(),
    },
    reportTrimming: vi.fn(),
    reportTitleField: vi.fn(),
    openNew: vi.fn(),
    reopening: false,
    ...over,
  };
}

export function makePrefs(over: Partial<Prefs> = {}): PrefsContextValue {
  return { prefs: { ...DEFAULT_PREFS, ...over }, ready: true, setPrefs: vi.fn(), flush: vi.fn(async () => undefined) };
}

export function makeWorld(): World {
  return {
    engine: makeEngine(),
    auth: makeAuth(),
    nativeAuth: { controller: UNWIRED_NATIVE_AUTH, notice: null, clearNotice: vi.fn() },
    capabilities: { projects: "available", delete: "available", trash: "available", export: "available" },
    client: {} as DeskApiClient,
    prefs: makePrefs(),
    projects: { ...PROJECTS_OUTSIDE_PROVIDER, status: "ready", served: true },
    trash: { ...TRASH_OUTSIDE_PROVIDER },
    progress: UNPROVIDED_PROGRESS,
    shell: makeShell(),
    locations: [],
  };
}

function LocationTrace({ into }: { into: string[] }) {
  const location = useLocation();
  const here = `${location.pathname}${location.search}`;
  if (into.at(-1) !== here) into.push(here);
  return null;
}

function Contexts({ world, children }: { world: World; children?: ReactNode }) {
  const account = {
    status: "ready",
    account: null,
    capability: (word: string) => world.capabilities[word] ?? "absent",
    refresh: async () => undefined,
  } as unknown as AccountValue;
  return (
    <PrefsContext.Provider value={world.prefs}>
      <AuthContext.Provider value={world.auth}>
        <NativeAuthContext.Provider value={world.nativeAuth}>
          <DeskApiContext.Provider value={world.client}>
            <AccountContext.Provider value={account}>
              <FixedEngine value={world.engine}>
                <ProjectsContext.Provider value={world.projects}>
                  <TrashContext.Provider value={world.trash}>
                    <ProgressContext.Provider value={world.progress}>{children}</ProgressContext.Provider>
                  </TrashContext.Provider>
                </ProjectsContext.Provider>
              </FixedEngine>
            </AccountContext.Provider>
          </DeskApiContext.Provider>
        </NativeAuthContext.Provider>
      </AuthContext.Provider>
    </PrefsContext.Provider>
  );
}

function tree(world: World, routePath: string, element: ReactElement, at: string) {
  return (
    <Contexts world={world}>
      <MemoryRouter initialEntries={[at]}>
        <LocationTrace into={world.locations} />
        <Routes>
          <Route element={<Outlet context={world.shell} />}>
            <Route path={routePath} element={element} />
            {routePath === "*" ? null : <Route path="*" element={<p>elsewhere</p>} />}
          </Route>
        </Routes>
      </MemoryRouter>
    </Contexts>
  );
}

/// Renders `element` as the page of `routePath` at address `at`; `rerender` draws it (or the
/// element it is given) again after the test changed the world.
export function renderScreen(world: World, element: ReactElement, options: { routePath?: string; at?: string } = {}) {
  const routePath = options.routePath ?? "/";
  const at = options.at ?? (routePath === "*" ? "/" : routePath);
  const view = render(tree(world, routePath, element, at));
  return { ...view, rerender: (next: ReactElement = element) => view.rerender(tree(world, routePath, next, at)) };
}

export function here(world: World): string | undefined {
  return world.locations.at(-1);
}
