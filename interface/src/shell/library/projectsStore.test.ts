import { describe, expect, it } from "vitest";
import { HandOverFailedError } from "../../editor/handOver";
import { settle } from "../../writing-core/testing/settle";
import { ProjectsStore } from "./projectsStore";
import type { ProjectsClient } from "./ports";
import { book, detail, piece, T0, T1, T2 } from "./testing/books";
import { makeFakeDeskClient, serviceError } from "./testing/fakeDeskClient";
import { serverDoc } from "../../writing-core/testing/fixtures";

const LISTS = { active: [book(40)], archived: [book(41, { archivedAt: T1 })] };

function world(served = true) {
  const desk = makeFakeDeskClient();
  const engine = {
    refresh: async () => {
      desk.trace.push("engine.refresh");
    },
    adoptFiling: async (updates: readonly { id: number; projectId?: number | null }[]) => {
      desk.trace.push(`engine.adoptFiling(${updates.map((u) => `${u.id}→${String(u.projectId)}`).join(",")})`);
    },
  };
  const store = new ProjectsStore(desk.client as ProjectsClient, engine, served);
  return { desk, store };
}

describe("ProjectsStore", () => {
  describe("the book list", () => {
    it("loads the lists, keeps them when a reload fails, and is unavailable while not served", async () => {
      const w = world();
      expect(w.store.view.status).toBe("loading");
      w.desk.reply("listProjects", LISTS);
      await w.store.refresh();
      expect(w.store.view).toMatchObject({ status: "ready", active: LISTS.active, archived: LISTS.archived });
      w.desk.fail("listProjects", serviceError("server_error", 500));
      await w.store.refresh();
      expect(w.store.view).toMatchObject({ status: "unavailable", active: LISTS.active });
      w.store.configure(w.desk.client as ProjectsClient, false);
      await w.store.refresh();
      expect(w.store.view).toMatchObject({ status: "unavailable", served: false });
      expect(w.desk.trace.filter((call) => call === "listProjects()")).toHaveLength(2);
      expect(world(false).store.view.status).toBe("unavailable");
    });

    it("lets only the latest of overlapping reloads set the list", async () => {
      const w = world();
      const first = w.store.refresh();
      const second = w.store.refresh();
      const [older, newer] = w.desk.held;
      newer!.resolve({ active: [book(42)], archived: [] });
      await second;
      older!.resolve(LISTS);
      await first;
      expect(w.store.view.active).toEqual([book(42)]);
    });
  });

  describe("book details and positions", () => {
    it("stores a book's detail and its pieces' positions, and never lets an older detail replace a newer one", async () => {
      const w = world();
      const older = w.store.getProject(40);
      const newer = w.store.getProject(40);
      const [first, second] = w.desk.held;
      second!.resolve(detail(book(40, { updatedAt: T2 }), [piece(7, 0), piece(8, 1)]));
      await newer;
      first!.resolve(detail(book(40, { updatedAt: T1 }), [piece(7, 1)]));
      await expect(older).resolves.toMatchObject({ project: { updatedAt: T1 } });
      expect(w.store.view.details.get(40)?.project.updatedAt).toBe(T2);
      // Positions follow every reply, in the order they land.
      expect([...w.store.view.positions]).toEqual([
        [7, 1],
        [8, 1],
      ]);
    });

    it("replaces a detail whose time does not parse", async () => {
      const w = world();
      w.desk.reply("getProject", detail(book(40, { updatedAt: T2, title: "Stored" })));
      w.desk.reply("getProject", detail(book(40, { updatedAt: "yesterday", title: "Fresh" })));
      await w.store.getProject(40);
      await w.store.getProject(40);
      expect(w.store.view.details.get(40)?.project.title).toBe("Fresh");
    });

    it("loads positions only when the book changed since its last load, and again after a failure", async () => {
      const w = world();
      w.desk.fail("getProject", serviceError("server_error", 500));
      await w.store.ensurePositions(book(40));
      w.desk.reply("getProject", detail(book(40), [piece(7, 3)]));
      await w.store.ensurePositions(book(40));
      await w.store.ensurePositions(book(40));
      w.desk.reply("getProject", detail(book(40, { updatedAt: T1 })));
      await w.store.ensurePositions(book(40, { updatedAt: T1 }));
      expect(w.desk.trace).toEqual(["getProject(40)", "getProject(40)", "getProject(40)"]);
      expect(w.store.view.positions.get(7)).toBe(3);

      const unserved = world(false);
      await unserved.store.ensurePositions(book(40));
      expect(unserved.desk.trace).toEqual([]);
    });
  });

  describe("changes to books", () => {
    it("creates a book, leaving out an empty title, then reloads the list", async () => {
      const w = world();
      const reply = { project: book(50) };
      w.desk.reply("createProject", reply);
      w.desk.reply("createProject", reply);
      w.desk.reply("listProjects", LISTS);
      w.desk.reply("listProjects", LISTS);
      await expect(w.store.createProject("story", "", { withFirstChapter: true })).resolves.toEqual(reply);
      await w.store.createProject("poem_collection", "Salt");
      expect(w.desk.trace).toEqual([
        'createProject({"kind":"story","withFirstChapter":true})',
        "listProjects()",
        'createProject({"kind":"poem_collection","title":"Salt","withFirstChapter":false})',
        "listProjects()",
      ]);
    });

    it("puts an updated or set-aside book into its stored detail unless that detail is newer", async () => {
      const w = world();
      w.desk.reply("getProject", detail(book(40, { updatedAt: T1 }), [piece(7, 0)]));
      await w.store.getProject(40);
      w.desk.reply("updateProject", { project: book(40, { updatedAt: T2, title: "Renamed" }) });
      w.desk.reply("listProjects", LISTS);
      await expect(w.store.updateProject(40, { title: "Renamed" })).resolves.toMatchObject({ title: "Renamed" });
      expect(w.store.view.details.get(40)).toMatchObject({ project: { title: "Renamed" }, pieces: [piece(7, 0)] });
      w.desk.reply("archiveProject", { project: book(40, { updatedAt: T0, archivedAt: T0 }) });
      w.desk.reply("listProjects", LISTS);
      await w.store.archiveProject(40, true);
      expect(w.store.view.details.get(40)?.project.archivedAt).toBeNull();
      expect(w.desk.trace).toContain('archiveProject(40,{"archived":true})');
    });

    it("drops a deleted book's detail and reloads the list beside the engine", async () => {
      const w = world();
      w.desk.reply("getProject", detail(book(40)));
      await w.store.getProject(40);
      w.desk.reply("deleteProject", { deleted: true, detachedPieces: 0 });
      w.desk.reply("listProjects", LISTS);
      await w.store.deleteProject(40);
      expect(w.store.view.details.has(40)).toBe(false);
      expect(w.desk.trace.slice(1)).toEqual(["deleteProject(40)", "listProjects()", "engine.refresh"]);
    });
  });

  describe("pieces", () => {
    it("creates a piece, brings the engine in line, then reloads the book, a failed reload ignored", async () => {
      const w = world();
      w.desk.reply("createPiece", { document: serverDoc({ id: 21, projectId: 40 }) });
      w.desk.reply("listProjects", LISTS);
      w.desk.fail("getProject", serviceError("server_error", 500));
      await expect(w.store.createPiece(40, { title: "Dawn" })).resolves.toBe(21);
      expect(w.desk.trace).toEqual(['createPiece(40,{"title":"Dawn"})', "listProjects()", "engine.refresh", "engine.adoptFiling(21→40)", "getProject(40)"]);
    });

    it("reorders pieces, noting their positions and filing", async () => {
      const w = world();
      const pieces = [piece(8, 0), piece(7, 1)];
      w.desk.reply("reorderPieces", { pieces });
      await expect(w.store.reorderPieces(40, [8, 7])).resolves.toEqual(pieces);
      expect(w.desk.trace).toEqual(['reorderPieces(40,{"orderedDraftIds":[8,7]})', "engine.adoptFiling(8→40,7→40)"]);
      expect(w.store.view.positions.get(7)).toBe(1);
    });

    it("moves a piece, then reloads both books side by side, failures ignored", async () => {
      const w = world();
      w.desk.reply("movePiece", { document: serverDoc({ id: 7, projectId: 41 }) });
      w.desk.reply("listProjects", LISTS);
      w.desk.reply("getProject", detail(book(41), [piece(7, 0, { projectId: 41 })]));
      w.desk.fail("getProject", serviceError("server_error", 500));
      await w.store.movePiece(7, 41, 40);
      expect(w.desk.trace).toEqual([
        'movePiece(7,{"projectId":41})',
        "listProjects()",
        "engine.refresh",
        "engine.adoptFiling(7→41)",
        "getProject(41)",
        "getProject(40)",
      ]);
      expect(w.store.view.positions.get(7)).toBe(0);
    });

    it("commits the open draft's words before the move, and sends nothing when that fails", async () => {
      const w = world();
      w.desk.reply("movePiece", { document: serverDoc({ id: 7, projectId: 41 }) });
      w.desk.reply("listProjects", LISTS);
      w.desk.reply("getProject", detail(book(41)));
      const handOver = async () => {
        w.desk.trace.push("hand-over");
      };
      await w.store.movePiece(7, 41, null, handOver);
      expect(w.desk.trace.slice(0, 2)).toEqual(["hand-over", 'movePiece(7,{"projectId":41})']);
      const refused = world();
      const failure = new HandOverFailedError("not_saved");
      await expect(refused.store.movePiece(7, 41, null, () => Promise.reject(failure))).rejects.toBe(failure);
      expect(refused.desk.trace).toEqual([]);
    });

    it("takes a piece out of its book without reloading a book that is not given", async () => {
      const w = world();
      w.desk.reply("movePiece", { document: serverDoc({ id: 7, projectId: null }) });
      w.desk.reply("listProjects", LISTS);
      await w.store.movePiece(7, null, null);
      await settle(2);
      expect(w.desk.trace).toEqual(['movePiece(7,{"projectId":null})', "listProjects()", "engine.refresh", "engine.adoptFiling(7→null)"]);
    });
  });
});
