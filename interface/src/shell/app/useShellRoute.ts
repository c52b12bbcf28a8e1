/// The routes the shell itself reads: the open draft, the open book, the arc report and Trash.

import { useMatch } from "react-router-dom";

export interface ShellRoute {
  localId: string | null;
  projectId: number | null;
  arcId: string | null;
  trash: boolean;
  /// None of the desk, book or arc routes matched.
  atHome: boolean;
  /// Changes whenever the desk route's draft or the book route's book changes.
  key: string;
}

export function useShellRoute(): ShellRoute {
  const desk = useMatch("/desk/:localId");
  const project = useMatch("/project/:projectId");
  const arc = useMatch("/arc/:id");
  const trash = useMatch("/trash");
  const localId = desk?.params.localId ?? null;
  const projectText = project?.params.projectId ?? null;
  const projectId = projectText !== null && /^\d+$/.test(projectText) ? Number(projectText) : null;
  return {
    localId,
    projectId,
    arcId: arc?.params.id ?? null,
    trash: trash !== null,
    atHome: desk === null && project === null && arc === null,
    key: localId !== null ? `desk:${localId}` : projectText !== null ? `book:${projectText}` : "",
  };
}

export function deskPath(localId: string): string {
  return `/desk/${encodeURIComponent(localId)}`;
}
