// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useGrowingCount } from "./useGrowingCount";

afterEach(cleanup);

/// Frames run only when the test says so.
function heldFrames() {
  const waiting = new Map<number, FrameRequestCallback>();
  let next = 0;
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => {
    next += 1;
    waiting.set(next, callback);
    return next;
  });
  vi.spyOn(window, "cancelAnimationFrame").mockImplementation((id) => void waiting.delete(id));
  return {
    pending: () => waiting.size,
    runOne: () =>
      act(() => {
        const [id, callback] = [...waiting][0]!;
        waiting.delete(id);
        callback(0);
      }),
  };
}

function Rows({ total }: { total: number }) {
  return <p>{useGrowingCount(total, 100)}</p>;
}
const shown = () => Number(screen.getByText(/^\d+$/).textContent);

describe("useGrowingCount", () => {
  it("shows a short list whole at once and asks for no frame", () => {
    const frames = heldFrames();
    render(<Rows total={80} />);
    expect(shown()).toBe(80);
    expect(frames.pending()).toBe(0);
  });

  it("grows a long list one step per frame until it is whole, and follows the list as it changes", () => {
    const frames = heldFrames();
    const { rerender } = render(<Rows total={250} />);
    const seen = [shown()];
    while (frames.pending() > 0) {
      frames.runOne();
      seen.push(shown());
    }
    expect(seen).toEqual([100, 200, 250]);

    // Drafts added later grow in the same steps; a shorter list shows whole at once.
    rerender(<Rows total={420} />);
    const grown = [shown()];
    while (frames.pending() > 0) {
      frames.runOne();
      grown.push(shown());
    }
    expect(grown).toEqual([300, 400, 420]);
    rerender(<Rows total={40} />);
    expect(shown()).toBe(40);
    expect(frames.pending()).toBe(0);
  });
});
