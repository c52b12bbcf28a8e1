/// The guard that drops the replies of a panel opened again: every asynchronous step takes a
/// stamp when it starts and touches the panel only while the stamp still holds.

export interface ViewStamp {
  /// Marks a new opening; every stamp taken before it stops holding.
  open(): void;
  /// A test that answers true while no opening has happened since it was taken.
  stamp(): () => boolean;
}

export function createViewStamp(): ViewStamp {
  let counter = 0;
  return {
    open() {
      counter += 1;
    },
    stamp() {
      const taken = counter;
      return () => counter === taken;
    },
  };
}
