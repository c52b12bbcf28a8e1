import { vi } from "vitest";

/// jsdom has no IntersectionObserver. One that never reports keeps a windowed list at the rows it
/// draws first, so a test sees exactly what focus or scrolling adds. Undo with
/// `vi.unstubAllGlobals()`.
export function stubStillIntersectionObserver(): void {
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
}
