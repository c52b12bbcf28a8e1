/// Brings a library-home region into view when the shell asks for it.

/// The space kept between the container's top and the region's top after a jump.
export const REGION_SCROLL_MARGIN = 12;

/// The container's new scroll position that puts the region's top at the margin, never above zero.
export function regionScrollTop(containerTop: number, regionTop: number, scrollTop: number, margin = REGION_SCROLL_MARGIN): number {
  return Math.max(0, scrollTop + (regionTop - containerTop) - margin);
}

/// The nearest ancestor that scrolls its content: the library home's body.
export function scrollContainerOf(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return null;
}

/// Focuses the region without letting the browser scroll, then scrolls its container so the
/// region sits at the margin; the browser's own focus scroll would park it at an edge.
export function jumpToRegion(region: HTMLElement): void {
  region.focus({ preventScroll: true });
  const container = scrollContainerOf(region);
  if (container === null) return;
  const top = regionScrollTop(container.getBoundingClientRect().top, region.getBoundingClientRect().top, container.scrollTop);
  container.scrollTo({ top });
}
