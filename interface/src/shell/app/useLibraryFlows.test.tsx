// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { DeskApiClient } from "../../session/deskApiClient";
import { HandOverFailedError, type HandOverFailureReason } from "../../editor/handOver";
import { DeskApiError } from "../../session/deskApiError";
import type { EngineContextValue } from "../../writing-core/provider/engineContext";
import type { Project } from "../../contract";
import type { LocalDocument } from "../../writing-core/records";
import { localDoc, T1 } from "../../writing-core/testing/fixtures";
import { HandOverRegistry, PROJECTS_OUTSIDE_PROVIDER, TRASH_OUTSIDE_PROVIDER, type ProjectsState, type TrashState } from "../library";
import type { ShellSentence } from "../../screen-kit/shellContext";
import {
  BOOK_FAILED_SENTENCE,
  DELETE_REFUSED_SENTENCE,
  KEPT_ON_DESK_SENTENCE,
  ORDER_STALE_SENTENCE,
  useLibraryFlows,
  type LibraryFlowDeps,
} from "./useLibraryFlows";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface WorldOptions {
  engine?: Partial<EngineContextValue>;
  projects?: Partial<ProjectsState>;
  client?: Partial<DeskApiClient>;
  routeLocalId?: string | null;
  /// The open desk page's hand-over, registered for the route's draft: it hands the words over,
  /// or fails for the reason given.
  handOver?: "ok" | HandOverFailureReason;
}

function world(over: WorldOptions = {}) {
  const trace: string[] = [];
  const said: ShellSentence[] = [];
  const registry = new HandOverRegistry();
  const handOver = over.handOver;
  if (handOver !== undefined && over.routeLocalId) {
    registry.register(over.routeLocalId, async () => {
      trace.push("hand-over");
      if (handOver !== "ok") throw new HandOverFailedError(handOver);
    });
  }
  const deps: LibraryFlowDeps = {
    client: { ...over.client } as DeskApiClient,
    engine: { documents: [], ...over.engine } as EngineContextValue,
    projects: { ...PROJECTS_OUTSIDE_PROVIDER, refresh: async () => void trace.push("projects.refresh"), ...over.projects },
    trash: {
      ...TRASH_OUTSIDE_PROVIDER,
      say: (text: string, tone: string) => void trace.push(`trash.say ${tone}: ${text}`),
    } as TrashState,
    registry,
    navigate: (path) => void trace.push(`navigate ${path}`),
    requestTitleFocus: (localId) => void trace.push(`title focus ${localId}`),
    focusEditor: (localId) => void trace.push(`editor focus ${localId}`),
    saySentence: (sentence) => void said.push(sentence),
    routeLocalId: over.routeLocalId ?? null,
    routeProjectId: null,
    booksAvailable: true,
  };
  const hook = renderHook(() => useLibraryFlows(deps));
  return { hook, trace, said, flows: () => hook.result.current };
}

describe("starting a book", () => {
  it("opens a new story book's first chapter on the desk with its title focused", async () => {
    const asked: unknown[] = [];
    const app = world({
      projects: {
        createProject: async (...args: unknown[]) => {
          asked.push(args);
          return { project: { id: 40 }, firstPiece: { document: { id: 90 } } } as never;
        },
      },
      engine: { pullDocument: async () => localDoc({ localId: "ch-1" }) },
    });
    act(() => app.flows().openNewBook());
    await act(() => app.flows().createBook("story", "  "));
    expect(asked).toEqual([["story", "Untitled book", { withFirstChapter: true }]]);
    expect(app.trace).toEqual(["navigate /desk/ch-1", "title focus ch-1"]);
    expect(app.flows().newBook).toBeNull();
  });

  it("opens a poetry collection's book page", async () => {
    const app = world({ projects: { createProject: async () => ({ project: { id: 41 } }) as never } });
    act(() => app.flows().openNewBook());
    await act(() => app.flows().createBook("poem_collection", "Harbour"));
    expect(app.trace).toEqual(["navigate /project/41"]);
  });

  it.each([
    ["an out-of-date order", new DeskApiError("order_stale", { status: 409 }), ORDER_STALE_SENTENCE],
    ["any other failure", new Error("down"), BOOK_FAILED_SENTENCE],
  ])("keeps the dialog open after %s", async (_name, error, sentence) => {
    const app = world({
      projects: {
        createProject: async () => {
          throw error;
        },
      },
    });
    act(() => app.flows().openNewBook());
    await act(() => app.flows().createBook("story", "Harbour"));
    expect(app.flows().newBook).toEqual({ pending: false, error: sentence });
    expect(app.trace).toEqual([]);
  });
});

describe("deleting a draft for good", () => {
  const draft = localDoc({ localId: "d1", id: 7 });

  it("says the words are still here when the local copy was kept", async () => {
    const app = world({
      client: { deleteDraft: async () => undefined } as unknown as Partial<DeskApiClient>,
      engine: { documents: [draft], forgetDocument: async () => false },
      routeLocalId: "d1",
      handOver: "ok",
    });
    act(() => app.flows().askDeleteDraft(draft));
    await act(() => app.flows().confirmDelete());
    expect(app.flows().deleteConfirmation).toBeNull();
    expect(app.said).toEqual([{ text: KEPT_ON_DESK_SENTENCE, tone: "polite", owner: "shell" }]);
    expect(app.trace).toEqual(["hand-over"]);
  });

  it("leaves the open desk when the copy went, and keeps the dialog with its error when refused", async () => {
    let refuse = true;
    const app = world({
      client: {
        deleteDraft: async () => {
          if (refuse) throw new Error("down");
        },
      } as unknown as Partial<DeskApiClient>,
      engine: { documents: [draft], forgetDocument: async () => true },
      routeLocalId: "d1",
    });
    act(() => app.flows().askDeleteDraft(draft));
    await act(() => app.flows().confirmDelete());
    expect(app.flows().deleteConfirmation).toMatchObject({ busy: false, error: DELETE_REFUSED_SENTENCE });
    refuse = false;
    await act(() => app.flows().confirmDelete());
    expect(app.flows().deleteConfirmation).toBeNull();
    expect(app.trace).toContain("navigate /");
  });
});

describe("moving a draft to Trash", () => {
  it("asks for unsent changes to be resolved first, after handing over the open page's words", async () => {
    const draft = localDoc({ localId: "d1", id: 7, syncState: "error" });
    const app = world({
      engine: {
        documents: [draft],
        trashEngine: () => ({ flush: async () => undefined, getDocument: async () => draft }) as never,
      },
      routeLocalId: "d1",
      handOver: "ok",
    });
    await act(() => app.flows().trashDraft(draft));
    expect(app.trace).toEqual(["hand-over", "trash.say alert: Resolve its unsent changes first."]);
    expect(app.flows().trashBusy).toBe(false);
  });
});

describe("the open draft's words cannot be handed over", () => {
  const draft = localDoc({ localId: "d1", id: 7, projectId: 40 });
  const book = { id: 40, title: "Harbour" } as Project;
  const NOT_SAVED = "That couldn't be done on this desk. Nothing was lost; try again.";

  function stopped(handOver: HandOverFailureReason) {
    const app = world({
      client: {
        deleteDraft: async () => void app.trace.push("service deleteDraft"),
        deleteProject: async () => void app.trace.push("service deleteProject"),
      } as unknown as Partial<DeskApiClient>,
      engine: {
        documents: [draft],
        forgetDocument: async () => void app.trace.push("forget") as never,
        trashEngine: () => ({ flush: async () => void app.trace.push("flush"), getDocument: async () => draft }) as never,
      },
      routeLocalId: "d1",
      handOver,
    });
    return app;
  }

  it.each<[HandOverFailureReason, string]>([
    ["not_saved", NOT_SAVED],
    ["too_long", "This piece is over the length limit, so it can't be moved to Trash until it's shortened."],
  ])("trashing the draft stops before the service when the hand-over fails (%s)", async (reason, sentence) => {
    const app = stopped(reason);
    await act(() => app.flows().trashDraft(draft));
    expect(app.trace).toEqual(["hand-over", `trash.say alert: ${sentence}`]);
    expect(app.flows().trashBusy).toBe(false);
  });

  it.each<[HandOverFailureReason, string]>([
    ["not_saved", NOT_SAVED],
    ["too_long", "The open piece is over the length limit, so its book can't be moved to Trash until it's shortened."],
  ])("trashing the open draft's book stops before the service when the hand-over fails (%s)", async (reason, sentence) => {
    const app = stopped(reason);
    await act(() => app.flows().trashBook(book));
    expect(app.trace).toEqual(["hand-over", `trash.say alert: ${sentence}`]);
  });

  it.each<[HandOverFailureReason, string]>([
    ["not_saved", NOT_SAVED],
    ["too_long", "This piece is over the length limit, so it can't be deleted until it's shortened."],
  ])("deleting the draft for good keeps the dialog with the hand-over's sentence (%s)", async (reason, sentence) => {
    const app = stopped(reason);
    act(() => app.flows().askDeleteDraft(draft));
    await act(() => app.flows().confirmDelete());
    expect(app.trace).toEqual(["hand-over"]);
    expect(app.flows().deleteConfirmation).toMatchObject({ busy: false, error: sentence });
  });
});

describe("drafts gone from the service", () => {
  it("runs one keep at a time and shows an open draft's failure on its banner", async () => {
    let finish!: () => void;
    const keeps: string[] = [];
    const gone: LocalDocument = localDoc({ localId: "g1", serverGoneAt: T1 });
    const app = world({
      engine: {
        keepAsNew: (localId: string) => {
          keeps.push(localId);
          return new Promise((_resolve, reject) => {
            finish = () => reject(new Error("disk"));
          });
        },
        storedDocument: async () => gone,
      },
      routeLocalId: "g1",
    });
    let first!: Promise<void>;
    act(() => {
      first = app.flows().keepGone(gone);
    });
    await act(() => app.flows().keepGone(gone));
    expect(keeps).toEqual(["g1"]);
    expect(app.flows().goneBusy).toBe(true);
    await act(async () => {
      finish();
      await first;
    });
    expect(app.flows().goneBusy).toBe(false);
    expect(app.flows().goneErrorFor("g1")).not.toBeNull();
    expect(app.flows().goneErrorFor("other")).toBeNull();
    expect(app.trace).toEqual([]);
  });
});
