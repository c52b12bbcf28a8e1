// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NewBookDialog, type NewBookDialogProps } from "./NewBookDialog";
import { SyncChip } from "./SyncChip";

afterEach(cleanup);

function renderDialog(props: Partial<NewBookDialogProps> = {}) {
  const onCreate = vi.fn();
  const onClose = vi.fn();
  const view = render(<NewBookDialog pending={false} onCreate={onCreate} onClose={onClose} {...props} />);
  const title = () => screen.getByRole("textbox", { name: "Book title" }) as HTMLInputElement;
  return { ...view, onCreate, onClose, title };
}

describe("NewBookDialog", () => {
  it("starts on prose with an empty title, and sends the chosen kind with the title trimmed", () => {
    const { onCreate, title } = renderDialog();
    expect(screen.getByRole("dialog", { name: "New book" })).toBeTruthy();
    expect((screen.getByRole("radio", { name: "Prose, with chapters" }) as HTMLInputElement).checked).toBe(true);
    expect(title().value).toBe("");
    expect(title().placeholder).toBe("Untitled book");
    fireEvent.click(screen.getByRole("radio", { name: "Poetry collection" }));
    fireEvent.change(title(), { target: { value: "  Tides  " } });
    fireEvent.click(screen.getByRole("button", { name: "Start the book" }));
    expect(onCreate).toHaveBeenCalledWith("poem_collection", "Tides");
  });

  it("creates on Enter in the title field", () => {
    const { onCreate, title } = renderDialog();
    fireEvent.submit(title());
    expect(onCreate).toHaveBeenCalledWith("story", "");
  });

  it("cuts a long title at 200 units without splitting a surrogate pair", () => {
    const { title } = renderDialog();
    fireEvent.change(title(), { target: { value: "a".repeat(199) + "😀tail" } });
    expect(title().value).toBe("a".repeat(199));
  });

  it("while pending: locked, reads Creating…, and cannot be closed", () => {
    const { onCreate, onClose, title } = renderDialog({ pending: true });
    const create = screen.getByRole("button", { name: "Creating…" }) as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    expect(create.querySelector(".busy")).not.toBeNull();
    expect(title().disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("radio", { name: "Poetry collection" }) as HTMLInputElement).matches(":disabled")).toBe(true);
    fireEvent.submit(title());
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(document.body);
    expect(onCreate).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("shows the error as an alert and the blocking reason, and will not create while blocked", () => {
    const { onCreate, onClose, title } = renderDialog({ error: "That book could not be created.", blocked: "Needs a connection" });
    expect(screen.getByRole("alert").textContent).toBe("That book could not be created.");
    expect(screen.getByText("Needs a connection")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Start the book" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.submit(title());
    expect(onCreate).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("SyncChip", () => {
  it.each([
    ["synced", "Synced", "dot"],
    ["pending", "Unsent", "ring"],
    ["syncing", "Syncing", "ring"],
    ["error", "Not sent", "diamond-error"],
    ["conflict", "Two versions", "diamond-warning"],
    ["gone_on_server", "Deleted forever", "diamond-warning"],
  ] as const)("%s reads %j with a %s mark", (state, label, mark) => {
    const { container } = render(<SyncChip state={state} />);
    const chip = container.firstElementChild as HTMLElement;
    expect(chip.textContent).toBe(label);
    expect(chip.title).toBe(label);
    expect(chip.querySelector(`.sync-chip__mark--${mark}`)?.getAttribute("aria-hidden")).toBe("true");
  });
});

describe("NewBookDialog focus", () => {
  it("keeps Shift+Tab inside when the second kind is chosen, the group being one Tab stop", () => {
    renderDialog();
    const poetry = screen.getByRole("radio", { name: "Poetry collection" });
    fireEvent.click(poetry);
    poetry.focus();
    fireEvent.keyDown(poetry, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancel" }));
  });
});
