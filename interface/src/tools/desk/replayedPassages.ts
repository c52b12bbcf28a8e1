/// The passages, per draft, whose notes came back from the service's cache. Held by digest so
/// the selected words themselves are never kept; lives only in memory, with the app shell.

export type ReplayedPassages = Map<string, Set<string>>;

export function markReplayed(store: ReplayedPassages, localId: string, digest: string): void {
  const set = store.get(localId);
  if (set) set.add(digest);
  else store.set(localId, new Set([digest]));
}

export function hasReplays(store: ReplayedPassages, localId: string): boolean {
  return (store.get(localId)?.size ?? 0) > 0;
}

export function isReplayed(store: ReplayedPassages, localId: string, digest: string): boolean {
  return store.get(localId)?.has(digest) ?? false;
}
