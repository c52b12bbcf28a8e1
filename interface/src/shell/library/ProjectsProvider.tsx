/// Keeps the account's books for the app shell's views, read through `useProjects`.

import { useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { useCapability } from "../../session/useCapability";
import { useDeskApi } from "../../session/useDeskApi";
import { useEngine } from "../../writing-core/provider/useEngine";
import type { ProjectsEngine } from "./ports";
import { ProjectsContext, type ProjectsOperations, type ProjectsState } from "./projectsState";
import { ProjectsStore } from "./projectsStore";

/// Mounted by the app shell inside the engine and account providers.
export function ProjectsProvider({ children }: { children?: ReactNode }) {
  const client = useDeskApi();
  const served = useCapability("projects") === "available";
  const engine = useEngine();
  // The store outlives renders; it reaches the engine's operations of the latest render.
  const engineRef = useRef(engine);
  useEffect(() => {
    engineRef.current = engine;
  }, [engine]);
  const [store] = useState(() => {
    const port: ProjectsEngine = {
      refresh: () => engineRef.current.refresh(),
      adoptFiling: (updates) => engineRef.current.adoptFiling(updates),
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
