/// The first sync of a ready engine.

export interface SyncStarter {
  setOnline(online: boolean): void;
  flush(): Promise<unknown>;
}

/// Tells the engine whether it is online, sends what waits when it is, then pulls either way
/// (offline, the pull returns at once, and the listing is still rebuilt).
export async function startSync(
  engine: SyncStarter,
  online: boolean,
  pull: () => Promise<unknown>,
  onFlushFailed: (failure: unknown) => void,
): Promise<void> {
  engine.setOnline(online);
  if (online) {
    try {
      await engine.flush();
    } catch (failure) {
      onFlushFailed(failure);
    }
  }
  await pull();
}
