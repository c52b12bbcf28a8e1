/// The addresses of the screens, as the router of the app shell reads them.

export function deskPath(localId: string): string {
  return `/desk/${encodeURIComponent(localId)}`;
}

export function projectPath(id: number): string {
  return `/project/${id}`;
}
