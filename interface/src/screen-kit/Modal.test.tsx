// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";
import { Modal } from "./Modal";
import { useOverlayOpen } from "./overlayLayers";

afterEach(cleanup);

function Opener({ children }: { children: (close: () => void) => React.ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Open it</button>
      {open ? children(() => setOpen(false)) : null}
    </>
  );
}

function OverlayFlag() {
  return <span data-testid="flag">{useOverlayOpen() ? "covered" : "clear"}</span>;
}

const tab = (shiftKey = false) => fireEvent.keyDown(document.activeElement ?? window, { key: "Tab", shiftKey });

describe("Modal", () => {
  it("is a labelled modal dialog at the end of the body, with an optional scrim", () => {
    render(
      <Modal label="New book" scrim style={{ width: 420 }} onClose={() => undefined}>
        <p>inside</p>
      </Modal>,
    );
    const dialog = screen.getByRole("dialog", { name: "New book" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(dialog.className).toBe("dialog");
    expect(dialog.style.width).toBe("420px");
    expect(document.body.lastElementChild).toBe(dialog);
    const scrim = document.body.querySelector(".scrim");
    expect(scrim?.getAttribute("aria-hidden")).toBe("true");
  });

  it("focuses its first focusable element, traps Tab, and gives focus back on close", () => {
    render(
      <Opener>
        {(close) => (
          <Modal label="Rename" onClose={close}>
            <button disabled>Dead</button>
            <input aria-label="Title" />
            <a>no href</a>
            <button onClick={close}>Done</button>
          </Modal>
        )}
      </Opener>,
    );
    const opener = screen.getByRole("button", { name: "Open it" });
    opener.focus();
    fireEvent.click(opener);
    const title = screen.getByRole("textbox", { name: "Title" });
    const done = screen.getByRole("button", { name: "Done" });
    expect(document.activeElement).toBe(title);

    tab(true);
    expect(document.activeElement).toBe(done);
    tab();
    expect(document.activeElement).toBe(title);

    fireEvent.click(done);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("focuses itself when nothing inside can take focus, and swallows Tab", () => {
    render(<Modal label="Busy" onClose={() => undefined}>just words</Modal>);
    const dialog = screen.getByRole("dialog");
    expect(document.activeElement).toBe(dialog);
    const event = new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true });
    dialog.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it("sends Shift+Tab from outside the dialog to its last element", () => {
    render(
      <>
        <button>Outside</button>
        <Modal label="Pick" onClose={() => undefined}>
          <button>First</button>
          <button>Last</button>
        </Modal>
      </>,
    );
    screen.getByRole("button", { name: "Outside" }).focus();
    tab(true);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Last" }));
  });

  it("closes on Escape, consuming the key, and on a press outside but not inside", () => {
    const onClose = vi.fn();
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    render(
      <>
        <p>page</p>
        <Modal label="Pick" onClose={onClose}>
          <button>Inside</button>
        </Modal>
      </>,
    );
    fireEvent.mouseDown(screen.getByRole("button", { name: "Inside" }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByText("page"));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(screen.getByRole("button", { name: "Inside" }), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(pageKeys).not.toHaveBeenCalled();
    window.removeEventListener("keydown", pageKeys);
  });

  it("leaves Escape to a dialog opened over it, and reports that an overlay is open", () => {
    const under = vi.fn();
    const over = vi.fn();
    const { rerender } = render(
      <>
        <OverlayFlag />
        <Modal label="Under" onClose={under}>
          <button>a</button>
        </Modal>
      </>,
    );
    expect(screen.getByTestId("flag").textContent).toBe("covered");
    rerender(
      <>
        <OverlayFlag />
        <Modal label="Under" onClose={under}>
          <button>a</button>
        </Modal>
        <Modal label="Over" onClose={over}>
          <button>b</button>
        </Modal>
      </>,
    );
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(over).toHaveBeenCalledTimes(1);
    expect(under).not.toHaveBeenCalled();
    rerender(<OverlayFlag />);
    expect(screen.getByTestId("flag").textContent).toBe("clear");
  });
});

describe("ConfirmDialog", () => {
  function renderConfirm(props: { busy?: boolean; onConfirm?: () => void; onCancel?: () => void } = {}) {
    const onConfirm = props.onConfirm ?? vi.fn();
    const onCancel = props.onCancel ?? vi.fn();
    const view = render(
      <>
        <button>Delete forever</button>
        <ConfirmDialog
          open
          title="Delete this poem forever?"
          confirmLabel="Delete forever"
          cancelLabel="Cancel"
          busy={props.busy ?? false}
          onConfirm={onConfirm}
          onCancel={onCancel}
        >
          Its versions and share links go with it.
        </ConfirmDialog>
      </>,
    );
    return { ...view, onConfirm, onCancel };
  }

  it("renders nothing while closed", () => {
    render(<ConfirmDialog open={false} title="t" confirmLabel="OK" cancelLabel="No" onConfirm={vi.fn()} onCancel={vi.fn()} />);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("is an alert dialog named by its title and described by its body, focused on opening", () => {
    renderConfirm();
    const dialog = screen.getByRole("alertdialog", { name: "Delete this poem forever?" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(document.getElementById(dialog.getAttribute("aria-describedby")!)?.textContent).toBe(
      "Its versions and share links go with it.",
    );
    expect(screen.getByRole("heading", { name: "Delete this poem forever?" })).toBeTruthy();
    expect(document.activeElement).toBe(dialog);
  });

  it("cycles Tab through its buttons and answers both buttons", () => {
    const { onConfirm, onCancel } = renderConfirm();
    const dialog = screen.getByRole("alertdialog");
    const [cancel, confirm] = Array.from(dialog.querySelectorAll("button"));
    tab();
    expect(document.activeElement).toBe(cancel);
    tab();
    tab();
    expect(document.activeElement).toBe(cancel);
    tab(true);
    expect(document.activeElement).toBe(confirm);
    fireEvent.click(confirm!);
    fireEvent.click(cancel!);
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("cancels on Escape and on a press on the overlay", () => {
    const { onCancel } = renderConfirm();
    fireEvent.keyDown(screen.getByRole("alertdialog"), { key: "Escape" });
    fireEvent.mouseDown(screen.getByRole("alertdialog"));
    expect(onCancel).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(document.body.querySelector(".confirm-overlay")!);
    expect(onCancel).toHaveBeenCalledTimes(2);
  });

  it("while busy: no Escape, no overlay cancel, confirm disabled with a busy mark, Tab skips it", () => {
    const { onCancel } = renderConfirm({ busy: true });
    const dialog = screen.getByRole("alertdialog");
    fireEvent.keyDown(dialog, { key: "Escape" });
    fireEvent.mouseDown(document.body.querySelector(".confirm-overlay")!);
    expect(onCancel).not.toHaveBeenCalled();
    const confirm = Array.from(dialog.querySelectorAll("button"))[1]!;
    expect(confirm.disabled).toBe(true);
    expect(confirm.querySelector(".busy")).not.toBeNull();
    tab();
    expect(document.activeElement?.textContent).toBe("Cancel");
    tab();
    expect(document.activeElement?.textContent).toBe("Cancel");
  });

  it("gives focus back to the element focused before it opened", () => {
    const { rerender } = render(
      <>
        <button>Trigger</button>
        <ConfirmDialog open={false} title="t" confirmLabel="OK" cancelLabel="No" onConfirm={vi.fn()} onCancel={vi.fn()} />
      </>,
    );
    const trigger = screen.getByRole("button", { name: "Trigger" });
    trigger.focus();
    const at = (open: boolean) => (
      <>
        <button>Trigger</button>
        <ConfirmDialog open={open} title="t" confirmLabel="OK" cancelLabel="No" onConfirm={vi.fn()} onCancel={vi.fn()} />
      </>
    );
    rerender(at(true));
    expect(document.activeElement).toBe(screen.getByRole("alertdialog"));
    rerender(at(false));
    expect(document.activeElement).toBe(trigger);
  });
});
