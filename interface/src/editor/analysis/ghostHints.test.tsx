// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { GhostHints } from "./GhostHints";
import { ghostHints } from "./ghostHints";

afterEach(cleanup);

const template = ["one", "two", "three", "four", "five", "six", "seven"];

describe("ghostHints", () => {
  it.each([
    { written: 0, visible: ["one", "two", "three", "four"], more: 3 },
    { written: 2, visible: ["three", "four", "five", "six"], more: 1 },
    { written: 4, visible: ["five", "six", "seven"], more: 0 },
    { written: 9, visible: [], more: 0 },
    { written: -2, visible: ["one", "two", "three", "four"], more: 3 },
  ])("after $written written lines", ({ written, visible, more }) => {
    expect(ghostHints(template, written)).toEqual({ visible, more });
  });
});

describe("GhostHints", () => {
  it("shows the unwritten lines as a note, with the count of the rest", () => {
    render(<GhostHints hints={["five", "six"]} more={3} />);
    const note = screen.getByRole("note", { name: "The form's unwritten lines" });
    expect(note.textContent).toBe("fivesix… 3 more lines to the full form");
  });

  it("shows no more-sentence without more, and nothing without hints", () => {
    const { container, rerender } = render(<GhostHints hints={["five"]} more={0} />);
    expect(screen.getByRole("note").textContent).toBe("five");
    rerender(<GhostHints hints={[]} more={4} />);
    expect(container.innerHTML).toBe("");
  });
});
