// @vitest-environment jsdom
import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { textToDoc, type Piece } from "../../contract";
import type { DeskApiClient } from "../../session";
import { localDoc } from "../../writing-core/testing/fixtures";
import { serviceError } from "../library/testing/fakeDeskClient";
import { book, detail, piece } from "../library/testing/books";
import type { RunExport } from "../../desktop/export";
import { BookExportContext } from "./bookExport";
import { BookPage } from "./BookPage";
import { BookRoute, bookIdOf } from "./BookRoute";
import { here, makeEngine, makeWorld, renderScreen, type World } from "./testing/world";
import { deferred } from "../../testing/deferred";
import { ROWS_PER_STEP } from "../../screen-kit/useRowsNearView";
import { stubStillIntersectionObserver } from "../../testing/stillObserver";

/// The drafts whose words a view asked for as text.
const asText = vi.hoisted(() => [] as string[]);
vi.mock("../../screen-kit", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../screen-kit")>();
  return {
    ...real,
    writerText: (doc: { localId: string }, ...rest: unknown[]) => {
      asText.push(doc.localId);
      return (real.writerText as (...args: unknown[]) => string)(doc, ...rest);
    },
  };
});

const BOOK = book(40, { title: "Tides", description: "Sea poems", pieceCount: 3 });
const PIECES = [piece(1, 0, { title: "Ebb" }), piece(2, 1, { title: "Flow" }), piece(3, 2, { title: "Slack" })];

function drawPage(world: World, onReload = vi.fn(async () => undefined), pieces: readonly Piece[] = PIECES, at = "/project/40") {
  const view = renderScreen(world, <BookPage book={BOOK} pieces={pieces} onReload={onReload} />, { routePath: "/project/:projectId", at });
  return { ...view, onReload };
}

function rowTitles(): string[] {
  const register = screen.getByRole("region", { name: "Poems in this collection" });
  return within(register)
    .getAllByRole("button", { name: /^\d+\. / })
    .map((button) => button.textContent ?? "");
}

describe("bookIdOf", () => {
  it.each([
    ["40", 40],
    ["0", null],
    ["12abc", null],
    ["1e3", null],
    ["-4", null],
    ["99999999999", null],
    [undefined, null],
  ])("%s gives %s", (param, expected) => {
    expect(bookIdOf(param)).toBe(expected);
  });
});

describe("BookRoute", () => {
  it("loads the book and shows its page", async () => {
    const world = makeWorld();
    const getProject = vi.fn(async () => detail(BOOK, PIECES));
    world.projects = { ...world.projects, getProject, details: new Map([[40, detail(BOOK, PIECES)]]) };
    await act(async () => {
      renderScreen(world, <BookRoute />, { routePath: "/project/:projectId", at: "/project/40" });
    });
    expect(getProject).toHaveBeenCalledWith(40);
    expect(screen.getByRole("heading", { level: 1, name: "Tides" })).toBeTruthy();
  });

  it.each([
    ["an id that is not a number", "/project/abc", async () => detail(BOOK)],
    ["a book the service no longer returns", "/project/40", async () => Promise.reject(serviceError("not_found", 404))],
  ])("says the book is not on this desk for %s", async (_name, at, load) => {
    const world = makeWorld();
    world.projects = { ...world.projects, getProject: vi.fn(load), details: new Map([[40, detail(BOOK)]]) };
    await act(async () => {
      renderScreen(world, <BookRoute />, { routePath: "/project/:projectId", at });
    });
    expect(screen.getByText("That project is not on this desk.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back to your desk" }));
    expect(here(world)).toBe("/");
  });
});

describe("BookPage details", () => {
  it("saves the fields and reloads", async () => {
    const world = makeWorld();
    const updateProject = vi.fn(async () => BOOK);
    world.projects = { ...world.projects, updateProject };
    const { onReload } = drawPage(world);
    fireEvent.change(screen.getByRole("textbox", { name: "Book title" }), { target: { value: "High Tides" } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Save details" }));
    });
    expect(updateProject).toHaveBeenCalledWith(40, { title: "High Tides", description: "Sea poems" });
    expect(onReload).toHaveBeenCalled();
  });

  it("puts the fields back and says why when the save fails", async () => {
    const world = makeWorld();
    const saving = deferred<never>();
    world.projects = { ...world.projects, updateProject: vi.fn(() => saving.promise) };
    const { onReload } = drawPage(world);
    fireEvent.change(screen.getByLabelText("Description (optional)"), { target: { value: "Changed" } });
    fireEvent.click(screen.getByRole("button", { name: "Save details" }));
    expect((screen.getByRole("button", { name: "Saving…" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => saving.reject(new Error("offline")));
    expect((screen.getByLabelText("Description (optional)") as HTMLTextAreaElement).value).toBe("Sea poems");
    expect(screen.getByText("Those details could not be saved.").getAttribute("role")).toBe("alert");
    expect(screen.getByRole("button", { name: "Save details" })).toBeTruthy();
    expect(onReload).not.toHaveBeenCalled();
  });

  it("focuses the title field when asked to rename", () => {
    drawPage(makeWorld(), undefined, PIECES, "/project/40?rename=1");
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Book title" }));
  });

  it("disables editing offline and says why", () => {
    const world = makeWorld();
    world.engine = makeEngine({ online: false });
    drawPage(world);
    expect((screen.getByRole("button", { name: "Save details" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByLabelText("Working title (optional)") as HTMLInputElement).disabled).toBe(true);
    expect(screen.getAllByText("Needs a connection").length).toBeGreaterThan(0);
  });
});

describe("BookPage pieces", () => {
  it("opens the local draft of a piece", () => {
    const world = makeWorld();
    world.engine = makeEngine({
      documents: [localDoc({ id: 2, localId: "local-2", contentJson: textToDoc("the turning water"), body: "the service's older copy" })],
    });
    drawPage(world);
    expect(screen.getByText("the turning water")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "1. Ebb" }));
    expect(here(world)).toBe("/project/40");
    fireEvent.click(screen.getByRole("button", { name: "2. Flow" }));
    expect(here(world)).toBe("/desk/local-2");
  });

  it("adds a piece with Enter, trimming its title, then clears the field and reloads", async () => {
    const world = makeWorld();
    const createPiece = vi.fn(async () => 9);
    world.projects = { ...world.projects, createPiece };
    const { onReload } = drawPage(world);
    const field = screen.getByLabelText("Working title (optional)") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "  Nocturne II " } });
    await act(async () => {
      fireEvent.keyDown(field, { key: "Enter" });
    });
    expect(createPiece).toHaveBeenCalledWith(40, { title: "Nocturne II" });
    expect(field.value).toBe("");
    expect(onReload).toHaveBeenCalled();
  });

  it("adds an untitled piece and says a refusal", async () => {
    const world = makeWorld();
    const createPiece = vi.fn(async () => Promise.reject(new Error("no")));
    world.projects = { ...world.projects, createPiece };
    drawPage(world);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Add poem →" }));
    });
    expect(createPiece).toHaveBeenCalledWith(40, undefined);
    expect(screen.getByText("That piece could not be added.").getAttribute("role")).toBe("alert");
  });

  it("names a prose book's register and add region for chapters", () => {
    const world = makeWorld();
    renderScreen(world, <BookPage book={book(41, { kind: "story" })} pieces={[]} onReload={vi.fn()} />, { routePath: "*" });
    expect(screen.getByRole("region", { name: "Chapters" }).textContent).toContain(
      "Nothing filed here yet. Add the first chapter below, or move a loose draft in from the desk.",
    );
    expect(screen.getByRole("region", { name: "Add a chapter" })).toBeTruthy();
    expect(screen.getByPlaceholderText("What is this story about?")).toBeTruthy();
  });
});

describe("BookPage in a long library", () => {
  it("draws the pieces near the view of a long book, and more as focus moves into its last rows", () => {
    stubStillIntersectionObserver();
    try {
      const world = makeWorld();
      const many = Array.from({ length: 600 }, (_, i) => piece(100 + i, i, { title: `Piece ${i}` }));
      world.engine = makeEngine({ documents: many.map((p) => localDoc({ id: p.id, localId: `local-${p.id}`, projectId: 40 })) });
      drawPage(world, undefined, many);
      const list = () => screen.getByRole("region", { name: "Poems in this collection" }).querySelector("ol")!;
      const rows = () => list().querySelectorAll(".piece-row").length;
      expect(rows()).toBe(ROWS_PER_STEP);
      expect(list().lastElementChild!.getAttribute("aria-hidden")).toBe("true");
      fireEvent.focusIn(screen.getByRole("button", { name: "96. Piece 95" }));
      expect(rows()).toBe(2 * ROWS_PER_STEP);
      // Shift+Tab from below the register reaches its last piece, not the last one drawn.
      fireEvent.focusIn(list().querySelector(".rows-rest__stop")!);
      expect(rows()).toBe(600);
      expect(list().querySelectorAll(".piece-row")[599]!.contains(document.activeElement)).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("reads as text only the drafts of the pieces it draws, not the library's", () => {
    const world = makeWorld();
    const others = Array.from({ length: 500 }, (_, i) => localDoc({ id: 1_000 + i, localId: `other-${i}` }));
    const mine = PIECES.map((p) => localDoc({ id: p.id, localId: `local-${p.id}`, projectId: 40, contentJson: textToDoc(`${p.title} words`) }));
    world.engine = makeEngine({ documents: [...others, ...mine] });
    asText.length = 0;
    drawPage(world);
    expect([...new Set(asText)].sort()).toEqual(mine.map((doc) => doc.localId).sort());
    expect(screen.getByText("Ebb words")).toBeTruthy();
  });
});

describe("BookPage reorder", () => {
  it("shows a keyboard move at once, announces it, and keeps the service's order", async () => {
    const world = makeWorld();
    const sent = deferred<Piece[]>();
    const reorderPieces = vi.fn(() => sent.promise);
    world.projects = { ...world.projects, reorderPieces };
    drawPage(world);
    fireEvent.keyDown(screen.getByRole("button", { name: "1. Ebb" }), { key: "ArrowDown", altKey: true });
    expect(reorderPieces).toHaveBeenCalledWith(40, [2, 1, 3]);
    expect(rowTitles()).toEqual(["Flow", "Ebb", "Slack"]);
    expect(screen.getByText("Ebb moved to 2 of 3.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Move up: 2. Ebb" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(screen.getByRole("button", { name: "2. Ebb" }), { key: "ArrowDown", altKey: true });
    expect(reorderPieces).toHaveBeenCalledTimes(1);
    await act(async () => sent.resolve([PIECES[1]!, PIECES[2]!, PIECES[0]!]));
    expect(rowTitles()).toEqual(["Flow", "Slack", "Ebb"]);
    expect((screen.getByRole("button", { name: "Move up: 2. Slack" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("puts the old order back, reloads and says so when the service refuses", async () => {
    const world = makeWorld();
    world.projects = { ...world.projects, reorderPieces: vi.fn(async () => Promise.reject(serviceError("server_error", 500))) };
    const { onReload } = drawPage(world);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Move up: 3. Slack" }));
    });
    expect(rowTitles()).toEqual(["Ebb", "Flow", "Slack"]);
    expect(onReload).toHaveBeenCalled();
    expect(world.shell.saySentence).toHaveBeenCalledWith({ text: "That order could not be saved.", tone: "alert" });
  });

  it("says the order is out of date when the service says so", async () => {
    const world = makeWorld();
    world.projects = { ...world.projects, reorderPieces: vi.fn(async () => Promise.reject(serviceError("order_stale", 409))) };
    drawPage(world);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Move down: 1. Ebb" }));
    });
    expect(world.shell.saySentence).toHaveBeenCalledWith({ text: "The order is out of date — reload and try again.", tone: "alert" });
  });

  it("sends nothing for the first piece moved up, and says the reason offline", () => {
    const world = makeWorld();
    const reorderPieces = vi.fn();
    world.projects = { ...world.projects, reorderPieces };
    const view = drawPage(world);
    fireEvent.keyDown(screen.getByRole("button", { name: "1. Ebb" }), { key: "ArrowUp", altKey: true });
    expect(world.shell.saySentence).not.toHaveBeenCalled();
    world.engine = makeEngine({ online: false });
    view.rerender();
    fireEvent.keyDown(screen.getByRole("button", { name: "2. Flow" }), { key: "ArrowUp", altKey: true });
    expect(reorderPieces).not.toHaveBeenCalled();
    expect(world.shell.saySentence).toHaveBeenCalledWith({ text: "Needs a connection", tone: "alert" });
  });

  it("moves a dragged row onto the row it is dropped on", async () => {
    const world = makeWorld();
    const reorderPieces = vi.fn(async () => [PIECES[2]!, PIECES[0]!, PIECES[1]!]);
    world.projects = { ...world.projects, reorderPieces };
    const { container } = drawPage(world);
    const numbers = container.querySelectorAll(".piece-row__number");
    const rows = container.querySelectorAll(".piece-row");
    fireEvent.dragStart(numbers[2]!);
    await act(async () => {
      fireEvent.drop(rows[0]!);
    });
    expect(reorderPieces).toHaveBeenCalledWith(40, [3, 1, 2]);
    expect(screen.queryByText(/moved to/)).toBeNull();
  });
});

describe("BookPage set aside, trash and export", () => {
  it("sets the book aside and reloads", async () => {
    const world = makeWorld();
    const archiveProject = vi.fn(async () => BOOK);
    world.projects = { ...world.projects, archiveProject };
    const { onReload } = drawPage(world);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Set book aside" }));
    });
    expect(archiveProject).toHaveBeenCalledWith(40, true);
    expect(onReload).toHaveBeenCalled();
  });

  it("restores a set-aside book, says a refusal, and offers Trash while served", async () => {
    const world = makeWorld();
    world.trash = { ...world.trash, served: true };
    world.projects = { ...world.projects, archiveProject: vi.fn(async () => Promise.reject(new Error("no"))) };
    const aside = book(40, { archivedAt: "2026-01-05T09:00:00.000Z" });
    renderScreen(world, <BookPage book={aside} pieces={[]} onReload={vi.fn()} />, { routePath: "*" });
    expect(screen.getByText("· Archived")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Restore book" }));
    });
    expect(world.shell.saySentence).toHaveBeenCalledWith({ text: "That project could not be changed.", tone: "alert" });
    fireEvent.click(screen.getByRole("button", { name: "Move to Trash" }));
    expect(world.shell.trash.trashBook).toHaveBeenCalledWith(aside);
  });

  it("exports after save-now through the book export and says where it went", async () => {
    const world = makeWorld();
    const trace: string[] = [];
    world.shell.bus.register({ "save-now": () => void trace.push("save-now") });
    world.client = { exportProject: vi.fn(async () => (trace.push("exportProject"), { bytes: new Uint8Array(), contentType: "application/pdf", filename: null })) } as unknown as DeskApiClient;
    const run = vi.fn<RunExport>(async (_target, _format, fetchBytes) => {
      await fetchBytes();
      return { kind: "saved", filename: "tides.pdf", folder: "/home/poet" };
    });
    renderScreen(
      world,
      <BookExportContext.Provider value={run}>
        <BookPage book={BOOK} pieces={PIECES} onReload={vi.fn()} />
      </BookExportContext.Provider>,
      { routePath: "*" },
    );
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "PDF" }));
    });
    expect(run).toHaveBeenCalledWith({ kind: "project", id: 40, title: "Tides" }, "pdf", expect.any(Function));
    expect(trace).toEqual(["save-now", "exportProject"]);
    expect(world.shell.saySentence).toHaveBeenCalledWith({ text: "Saved tides.pdf in /home/poet.", tone: "polite", whole: true });
  });

  it("disables export offline with the reason", () => {
    const world = makeWorld();
    world.engine = makeEngine({ online: false });
    renderScreen(
      world,
      <BookExportContext.Provider value={vi.fn()}>
        <BookPage book={BOOK} pieces={PIECES} onReload={vi.fn()} />
      </BookExportContext.Provider>,
      { routePath: "*" },
    );
    const region = screen.getByRole("region", { name: "Export" });
    expect((within(region).getByRole("button", { name: "DOCX" }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(region).getByText("Needs a connection")).toBeTruthy();
  });
});
