// @vitest-environment jsdom
import { act, render, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { settle } from "../../writing-core/testing/settle";
import { ProjectsProvider } from "./ProjectsProvider";
import { book } from "./testing/books";
import { makeFakeDeskClient } from "./testing/fakeDeskClient";
import { ShellContexts, type ShellInputs } from "./testing/shellContexts";
import { TrashProvider } from "./TrashProvider";
import { useProjects } from "./useProjects";
import { useTrash } from "./useTrash";
import type { ProjectsState } from "./projectsState";
import type { TrashState } from "./trashState";

const LISTS = { active: [book(40)], archived: [] };
const EMPTY_TRASH = { drafts: [], projects: [] };

function mount(over: Partial<ShellInputs> = {}) {
  const desk = makeFakeDeskClient();
  let inputs: ShellInputs = {
    client: desk.client,
    capabilities: { projects: "available", trash: "available" },
    online: true,
    lastPullAt: null,
    engineTrace: [],
    ...over,
  };
  const seen: { projects: ProjectsState | null; trash: TrashState | null } = { projects: null, trash: null };
  function Probe() {
    seen.projects = useProjects();
    seen.trash = useTrash();
    return null;
  }
  const tree = () => (
    <ShellContexts inputs={inputs}>
      <ProjectsProvider>
        <TrashProvider>
          <Probe />
        </TrashProvider>
      </ProjectsProvider>
    </ShellContexts>
  );
  const view = render(tree());
  return {
    desk,
    seen,
    change: (patch: Partial<ShellInputs>) => {
      inputs = { ...inputs, ...patch };
      view.rerender(tree());
    },
    answer: (name: string, value: unknown) => act(async () => {
      desk.waiting(name).resolve(value);
      await settle(3);
    }),
  };
}

describe("the library providers", () => {
  it("load the book list and the Trash when they mount", async () => {
    const m = mount();
    expect(m.seen.projects?.status).toBe("loading");
    expect(m.seen.trash?.status).toBe("loading");
    await m.answer("listProjects", LISTS);
    await m.answer("listTrash", EMPTY_TRASH);
    expect(m.seen.projects).toMatchObject({ status: "ready", served: true, active: LISTS.active });
    expect(m.seen.trash).toMatchObject({ status: "ready", served: true, count: 0 });
  });

  it("stay unavailable and idle until the capabilities are available, then load", async () => {
    const m = mount({ capabilities: { projects: "unknown", trash: "absent" } });
    await act(() => settle(2));
    expect(m.seen.projects).toMatchObject({ status: "unavailable", served: false });
    expect(m.seen.trash).toMatchObject({ status: "idle", served: false });
    expect(m.desk.trace).toEqual([]);
    m.change({ capabilities: { projects: "available", trash: "available" } });
    await m.answer("listProjects", LISTS);
    await m.answer("listTrash", EMPTY_TRASH);
    expect(m.seen.projects?.status).toBe("ready");
    expect(m.seen.trash?.status).toBe("ready");
  });

  it("reload the Trash after every pull and on coming online, never while offline", async () => {
    const m = mount({ capabilities: { projects: "absent", trash: "available" }, online: false });
    await act(() => settle(2));
    expect(m.desk.trace).toEqual([]);
    m.change({ online: true });
    await m.answer("listTrash", EMPTY_TRASH);
    m.change({ lastPullAt: "2026-01-05T10:00:00.000Z" });
    await m.answer("listTrash", EMPTY_TRASH);
    m.change({ lastPullAt: "2026-01-05T10:05:00.000Z", online: false });
    await act(() => settle(2));
    expect(m.desk.trace).toEqual(["listTrash()", "listTrash()"]);
    expect(m.seen.trash?.status).toBe("ready");
  });

  it("show notices through the value", async () => {
    const m = mount({ capabilities: {} });
    act(() => m.seen.trash?.say("Deleted from this desk.", "polite"));
    expect(m.seen.trash?.notice).toMatchObject({ kind: "said", key: 1 });
  });
});

describe("outside the providers", () => {
  it("the book list is not served and refuses every change", async () => {
    const { result } = renderHook(() => useProjects());
    const value = result.current;
    expect(value).toMatchObject({ status: "unavailable", active: [], archived: [], served: false });
    expect(value.positions.size + value.details.size).toBe(0);
    await expect(value.refresh()).resolves.toBeUndefined();
    await expect(value.ensurePositions(book(40))).resolves.toBeUndefined();
    for (const change of [
      () => value.getProject(40),
      () => value.createProject("story", "Salt"),
      () => value.updateProject(40, { title: "x" }),
      () => value.archiveProject(40, true),
      () => value.deleteProject(40),
      () => value.createPiece(40),
      () => value.reorderPieces(40, [7]),
      () => value.movePiece(7, 40, null),
    ]) {
      await expect(change()).rejects.toThrow("projects_not_served");
    }
  });

  it("the Trash is not served, idle and empty, and its operations do nothing", async () => {
    const { result } = renderHook(() => useTrash());
    expect(result.current).toMatchObject({ served: false, status: "idle", rows: [], count: null, notice: null });
    result.current.say("x", "alert");
    result.current.showNotice({ kind: "moved", target: { type: "book", id: 40 } });
    await result.current.refresh();
    expect(result.current.notice).toBeNull();
  });
});
