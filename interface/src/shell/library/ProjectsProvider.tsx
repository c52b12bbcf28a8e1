/// Keeps the account's books for the app shell's views, read through `useProjects`.

import { useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { useCapability } from "../../session/useCapability";
import { useDeskApi } from "../../session/useDeskApi";
import { useLiveEngine } from "../../writing-core/provider/useLiveEngine";
import type { ProjectsEngine } from "./ports";
import { ProjectsContext, type ProjectsOperations, type ProjectsState } from "./projectsState";
import { ProjectsStore } from "./projectsStore";

/// Mounted by the app shell inside the engine and account providers.
export function ProjectsProvider({ children }: { children?: ReactNode }) {
  const client = useDeskApi();
  const served = useCapability("projects") === "available";
  // Kept for the provider's life, as the store is.
  const engine = useLiveEngine();
  const [store] = useState(() => {
    const port: ProjectsEngine = {
      refresh: () => engine.refresh(),
      adoptFiling: (updates) => engine.adoptFiling(updates),
    };
    return new ProjectsStore(client, port, served);
  });
  const view = useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.view,
  );

  useEffect(() => {
    store.configure(client, served);
    void store.refresh();
  }, [store, client, served]);

  const [operations] = useState<ProjectsOperations>(() => ({
    refresh: () => store.refresh(),
    getProject: (id) => store.getProject(id),
    ensurePositions: (project) => store.ensurePositions(project),
    createProject: (kind, title, options) => store.createProject(kind, title, options),
    updateProject: (id, changes) => store.updateProject(id, changes),
    archiveProject: (id, archived) => store.archiveProject(id, archived),
    deleteProject: (id) => store.deleteProject(id),
    createPiece: (bookId, options) => store.createPiece(bookId, options),
    reorderPieces: (bookId, ids) => store.reorderPieces(bookId, ids),
    movePiece: (draftId, bookId, sourceBookId, handOver) => store.movePiece(draftId, bookId, sourceBookId, handOver),
  }));
  const value = useMemo<ProjectsState>(() => ({ ...view, ...operations }), [view, operations]);
  return <ProjectsContext.Provider value={value}>{children}</ProjectsContext.Provider>;
}
