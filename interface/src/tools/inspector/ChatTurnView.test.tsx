// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ChatTurnView } from "./ChatTurnView";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("ChatTurnView", () => {
  it("renders a reply through the markup reader and copies its text, reading Copied for 2,000 ms", async () => {
    const write = vi.fn(async () => undefined);
    render(<ChatTurnView variant="reader" text={"Two things:\n\n1. the *turn*\n2. the end"} writeClipboard={write} />);
    expect(screen.getByText("turn", { selector: "em" })).toBeTruthy();
    expect(screen.getAllByRole("listitem")).toHaveLength(2);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(write).toHaveBeenCalledWith("Two things:\n\n1. the *turn*\n2. the end");
    expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(1_999));
    expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole("button", { name: "Copy" })).toBeTruthy();
  });

  it("a clipboard failure changes nothing", async () => {
    render(<ChatTurnView variant="reader" text="x" writeClipboard={async () => Promise.reject(new Error("denied"))} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(screen.getByRole("button", { name: "Copy" })).toBeTruthy();
  });

  it("a streaming turn is busy and quiet; a service reply is never read as HTML", () => {
    const { container } = render(<ChatTurnView variant="streaming" text="<b>not bold</b>" />);
    const turn = container.querySelector(".chat-turn")!;
    expect(turn.getAttribute("aria-busy")).toBe("true");
    expect(turn.getAttribute("aria-live")).toBe("off");
    expect(container.querySelector("b")).toBeNull();
  });
});
