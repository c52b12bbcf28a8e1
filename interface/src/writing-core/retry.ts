/// The retry ladder. Pure.

export const DEFAULT_RETRY_DELAYS_MS: readonly number[] = [1_000, 3_000, 10_000, 30_000, 60_000];

/// The wait before resending an operation that has failed `attempts` times; the last step of
/// the ladder repeats for ever, and an empty ladder means the default one.
export function retryDelayMs(attempts: number, delays: readonly number[] = DEFAULT_RETRY_DELAYS_MS): number {
  const ladder = delays.length > 0 ? delays : DEFAULT_RETRY_DELAYS_MS;
  const index = Math.min(Math.max(attempts, 1), ladder.length) - 1;
  return ladder[index] as number;
}
