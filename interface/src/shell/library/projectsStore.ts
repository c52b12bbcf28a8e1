/// The book list behind `ProjectsState`, apart from React: the books, their latest details and
/// the pieces' positions, kept from the desk client's replies, with the engine brought in line
/// after each change of filing.

import { parseTimestamp, type Piece, type Project, type ProjectDetail, type ProjectKind } from "../../contract";
import { filingOf } from "./flowSteps";
import type { HandOver, ProjectsClient, ProjectsEngine } from "./ports";
import type { ProjectsOperations, ProjectsView } from "./projectsState";

/// A stored detail gives way to one whose book is as new or newer, or when either time is
/// unreadable, so an older reply landing late never hides a newer one.
export function replacesDetail(stored: Project | undefined, incoming: Project): boolean {
  if (stored === undefined) return true;
  const storedAt = parseTimestamp(stored.updatedAt);
  const incomingAt = parseTimestamp(incoming.updatedAt);
  return storedAt === null || incomingAt === null || incomingAt >= storedAt;
}

export class ProjectsStore implements ProjectsOperations {
  #view: ProjectsView;
  readonly #listeners = new Set<() => void>();
  readonly #engine: ProjectsEngine;
  #client: ProjectsClient;
  /// The book's `updatedAt` when its positions were last loaded, by book id.
  readonly #loadedAt = new Map<number, string>();
  #listSeq = 0;

  constructor(client: ProjectsClient, engine: ProjectsEngine, served: boolean) {
    this.#client = client;
    this.#engine = engine;
    this.#view = {
      status: served ? "loading" : "unavailable",
      active: [],
      archived: [],
      positions: new Map(),
      details: new Map(),
      served,
    };
  }

  get view(): ProjectsView {
    return this.#view;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #set(patch: Partial<ProjectsView>): void {
    this.#view = { ...this.#view, ...patch };
    for (const listener of [...this.#listeners]) listener();
  }

  /// Takes a new desk client or capability state; the caller refreshes afterwards.
  configure(client: ProjectsClient, served: boolean): void {
    this.#client = client;
    if (served !== this.#view.served) this.#set({ served });
  }

  async refresh(): Promise<void> {
    const seq = ++this.#listSeq;
    if (!this.#view.served) {
      this.#set({ status: "unavailable" });
      return;
    }
    try {
      const lists = await this.#client.listProjects();
      // Several refreshes may overlap; only the latest one started may set the list.
      if (seq !== this.#listSeq) return;
      this.#set({ status: "ready", active: lists.active, archived: lists.archived });
    } catch {
      // The list stays as it was; `unavailable` is how the views learn the list could not load.
      if (seq === this.#listSeq) this.#set({ status: "unavailable" });
    }
  }

  #notePositions(pieces: readonly Piece[]): void {
    const positions = new Map(this.#view.positions);
    for (const piece of pieces) positions.set(piece.id, piece.position);
    this.#set({ positions });
  }

  #storeDetail(detail: ProjectDetail): void {
    if (!replacesDetail(this.#view.details.get(detail.project.id)?.project, detail.project)) return;
    const details = new Map(this.#view.details);
    details.set(detail.project.id, detail);
    this.#set({ details });
  }

  #storeBook(project: Project): void {
    const stored = this.#view.details.get(project.id);
    if (stored) this.#storeDetail({ ...stored, project });
  }

  async getProject(id: number): Promise<ProjectDetail> {
    const detail = await this.#client.getProject(id);
    this.#notePositions(detail.pieces);
    this.#storeDetail(detail);
    return detail;
  }

  async ensurePositions(project: Project): Promise<void> {
    if (!this.#view.served || this.#loadedAt.get(project.id) === project.updatedAt) return;
    this.#loadedAt.set(project.id, project.updatedAt);
    try {
      await this.getProject(project.id);
    } catch {
      // Forgetting the note lets the next call try again; the book shows its pieces unordered meanwhile.
      if (this.#loadedAt.get(project.id) === project.updatedAt) this.#loadedAt.delete(project.id);
    }
  }

  async createProject(kind: ProjectKind, title: string, options: { withFirstChapter?: boolean } = {}) {
    const reply = await this.#client.createProject({
      kind,
      ...(title === "" ? {} : { title }),
      withFirstChapter: options.withFirstChapter === true,
    });
    await this.refresh();
    return reply;
  }

  async updateProject(id: number, changes: { title?: string; description?: string }): Promise<Project> {
    const { project } = await this.#client.updateProject(id, changes);
    this.#storeBook(project);
    await this.refresh();
    return project;
  }

  async archiveProject(id: number, archived: boolean): Promise<Project> {
    const { project } = await this.#client.archiveProject(id, { archived });
    this.#storeBook(project);
    await this.refresh();
    return project;
  }

  async deleteProject(id: number): Promise<void> {
    await this.#client.deleteProject(id);
    const details = new Map(this.#view.details);
    details.delete(id);
    this.#loadedAt.delete(id);
    this.#set({ details });
    await Promise.all([this.refresh(), this.#engine.refresh()]);
  }

  async createPiece(bookId: number, options: { title?: string } = {}): Promise<number> {
    const { document } = await this.#client.createPiece(bookId, options.title === undefined ? {} : { title: options.title });
    await Promise.all([this.refresh(), this.#engine.refresh()]);
    await this.#engine.adoptFiling([filingOf(document)]);
    await this.#quietly(this.getProject(bookId));
    return document.id;
  }

  async reorderPieces(bookId: number, orderedDraftIds: readonly number[]): Promise<Piece[]> {
    const { pieces } = await this.#client.reorderPieces(bookId, { orderedDraftIds: [...orderedDraftIds] });
    this.#notePositions(pieces);
    await this.#engine.adoptFiling(pieces.map((piece) => ({ id: piece.id, projectId: bookId, updatedAt: piece.updatedAt })));
    return pieces;
  }

  async movePiece(draftId: number, bookId: number | null, sourceBookId: number | null, handOver: HandOver | null = null): Promise<void> {
    // Moving the open draft commits its words first; a failed hand-over stops the move unsent.
    if (handOver) await handOver();
    const { document } = await this.#client.movePiece(draftId, { projectId: bookId });
    await Promise.all([this.refresh(), this.#engine.refresh()]);
    await this.#engine.adoptFiling([filingOf(document)]);
    const books = [bookId, sourceBookId].filter((id): id is number => id !== null);
    await Promise.all(books.map((id) => this.#quietly(this.getProject(id))));
  }

  async #quietly(load: Promise<unknown>): Promise<void> {
    try {
      await load;
    } catch {
      // The change itself is made; a book detail that fails to reload is loaded again when shown.
    }
  }
}
