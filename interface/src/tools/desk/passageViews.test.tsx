// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Modal } from "../../screen-kit";
import { PassageAffordance } from "./PassageAffordance";
import { PassageDock } from "./PassageDock";
import { PassageNoteCard } from "./PassageNoteCard";

afterEach(cleanup);

const feedback = {
  observations: ["The turn lands on the heron.", "The weir holds the stanza."],
  suggestions: ["Cut 'its'."],
  passageRole: "Closing image",
  integrity: false,
};

function card(over: Partial<Parameters<typeof PassageNoteCard>[0]> = {}) {
  const onDismiss = vi.fn();
  render(
    <PassageNoteCard text={"one line\nand the next"} lineStart={3} lineEnd={4} feedback={feedback} cached={false} onDismiss={onDismiss} {...over} />,
  );
  return { section: screen.getByRole("region", { name: "Passage note" }), onDismiss };
}

describe("PassageNoteCard", () => {
  it("shows the line range, the passage, the role and both columns with their marks", () => {
    const { section } = card();
    expect(section.querySelector(".passage-note__eyebrow")?.textContent).toBe("Passage note · Lines 3–4");
    expect(section.querySelector("blockquote")?.textContent).toBe("one line\nand the next");
    expect(section.querySelector(".passage-note__lead")?.textContent).toBe("Closing image");
    const columns = [...section.querySelectorAll(".passage-note__column")].map((column) => column.textContent);
    expect(columns).toEqual([
      "Observations✓The turn lands on the heron.✓The weir holds the stanza.",
      "Suggestions→Cut 'its'.",
    ]);
    for (const mark of section.querySelectorAll(".passage-note__mark")) expect(mark.getAttribute("aria-hidden")).toBe("true");
  });

  it("tags a cached note as a replay and names a single line", () => {
    const { section } = card({ cached: true, lineStart: 5, lineEnd: 5 });
    expect(section.querySelector(".passage-note__eyebrow")?.textContent).toBe("Passage note · Line 5 · replay");
  });

  it("shows only 'Not critiqued' and the role when integrity is set", () => {
    const { section } = card({ feedback: { ...feedback, integrity: true } });
    expect(section.querySelector(".passage-note__lead")?.textContent).toBe("Not critiqued Closing image");
    expect(section.querySelector(".passage-note__column")).toBeNull();
  });

  it("leaves out an empty column and calls Dismiss", () => {
    const { section, onDismiss } = card({ feedback: { ...feedback, suggestions: [] } });
    expect(section.textContent).not.toContain("Suggestions");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(onDismiss).toHaveBeenCalledOnce();
  });
});

function affordance(over: Partial<Parameters<typeof PassageAffordance>[0]> = {}) {
  const onRequest = vi.fn();
  const onMeasure = vi.fn();
  const view = render(
    <div className="writing">
      <PassageAffordance
        top={100}
        bottom={130}
        left={60}
        placement="above"
        label="Passage note"
        disabledReason={null}
        onMeasure={onMeasure}
        onRequest={onRequest}
        {...over}
      />
    </div>,
  );
  return { view, onRequest, onMeasure, box: view.container.querySelector(".passage-affordance") as HTMLElement };
}

describe("PassageAffordance", () => {
  it.each([
    ["margin", { top: "100px", left: "" }],
    ["above", { top: "94px", left: "60px" }],
    ["below", { top: "136px", left: "60px" }],
  ] as const)("places the control %s the selection", (placement, style) => {
    const { box } = affordance({ placement });
    expect(box.className).toBe(`passage-affordance passage-affordance--${placement}`);
    expect({ top: box.style.top, left: box.style.left }).toEqual(style);
    expect(box.getAttribute("aria-hidden")).toBeNull();
  });

  it("hides a docked control from assistive technology", () => {
    const { box } = affordance({ placement: "docked" });
    expect(box.getAttribute("aria-hidden")).toBe("true");
    expect(box.querySelector("button")?.tabIndex).toBe(-1);
  });

  it("draws the selection mark at least 16 px tall", () => {
    const tall = affordance({ top: 100, bottom: 160 });
    expect((tall.view.container.querySelector(".passage-mark") as HTMLElement).style.height).toBe("60px");
    cleanup();
    const short = affordance({ top: 100, bottom: 104 });
    expect((short.view.container.querySelector(".passage-mark") as HTMLElement).style.height).toBe("16px");
  });

  it("disables the button with its reason beneath and requests when enabled", () => {
    const blocked = affordance({ disabledReason: "Needs a connection" });
    const button = screen.getByRole("button", { name: "Passage note" }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.getAttribute("aria-describedby")).toBe(blocked.box.querySelector(".passage-affordance__reason")?.id);
    cleanup();
    const open = affordance();
    fireEvent.click(screen.getByRole("button", { name: "Passage note" }));
    expect(open.onRequest).toHaveBeenCalledOnce();
  });

  it("reports its size after layout, only when it has a width", () => {
    const rect = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect");
    rect.mockReturnValue({ width: 0, height: 0 } as DOMRect);
    const unmeasured = affordance();
    expect(unmeasured.onMeasure).not.toHaveBeenCalled();
    cleanup();
    rect.mockReturnValue({ width: 132, height: 29 } as DOMRect);
    const measured = affordance();
    expect(measured.onMeasure).toHaveBeenCalledWith(132, 29);
  });

  it("hides while a dialog is open, and the dock too", () => {
    const { box } = affordance();
    render(<PassageDock label="Passage note" disabledReason={null} onRequest={() => undefined} />);
    expect(box.hidden).toBe(false);
    render(<Modal label="Something" onClose={() => undefined}>x</Modal>);
    expect(box.hidden).toBe(true);
    expect(document.querySelector(".passage-dock")).toBeNull();
  });
});

describe("PassageDock", () => {
  it("carries the same label, reason and action", () => {
    const onRequest = vi.fn();
    const { rerender } = render(<PassageDock label="Passage note · replay" disabledReason={null} onRequest={onRequest} />);
    fireEvent.click(screen.getByRole("button", { name: "Passage note · replay" }));
    expect(onRequest).toHaveBeenCalledOnce();
    rerender(<PassageDock label="Reading…" disabledReason={null} busy onRequest={onRequest} />);
    expect(screen.getByRole("button", { name: "Reading…" }).getAttribute("aria-busy")).toBe("true");
    rerender(<PassageDock label="Passage note" disabledReason="Needs a connection" onRequest={onRequest} />);
    expect((screen.getByRole("button", { name: "Passage note" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Needs a connection")).toBeTruthy();
  });
});
