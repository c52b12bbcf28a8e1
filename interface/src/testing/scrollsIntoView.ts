/// jsdom lays nothing out and has no `scrollIntoView`: this one records, for the running test,
/// the text of each element asked to come into view.

import { onTestFinished } from "vitest";

export function recordScrollsIntoView(): string[] {
  const scrolled: string[] = [];
  Object.defineProperty(Element.prototype, "scrollIntoView", {
    configurable: true,
    value(this: Element) {
      scrolled.push(this.textContent ?? "");
    },
  });
  onTestFinished(() => void delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView);
  return scrolled;
}
