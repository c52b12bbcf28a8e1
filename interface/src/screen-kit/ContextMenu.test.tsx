// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ContextMenu } from "./ContextMenu";
import type { ContextMenuItem } from "./contextMenuItem";

afterEach(cleanup);
beforeEach(() => {
  Object.assign(window, { innerWidth: 1000, innerHeight: 700 });
});

const focused = () => document.activeElement?.textContent?.replace("▸", "") ?? null;
const key = (name: string) => fireEvent.keyDown(document.activeElement!, { key: name });

function renderMenu(items: ContextMenuItem[], at = { x: 100, y: 100 }) {
  const onClose = vi.fn();
  render(
    <>
      <p>page</p>
      <ContextMenu x={at.x} y={at.y} items={items} onClose={onClose} />
    </>,
  );
  return { onClose, menus: () => screen.getAllByRole("menu") };
}

describe("ContextMenu", () => {
  it("is a fixed 220 px menu at the end of the body, moved in from the window's corner", () => {
    const { menus } = renderMenu([{ label: "Open" }, { label: "Rename" }], { x: 995, y: 695 });
    const [menu] = menus();
    expect(document.body.lastElementChild).toBe(menu);
    // 1000 - 220 across; 700 - (30 * 2 + 12) - 8 down.
    expect(menu!.style).toMatchObject({ position: "fixed", left: "780px", top: "620px", width: "220px" });
  });

  it("focuses the first enabled item and wraps the arrows among enabled items", () => {
    renderMenu([{ label: "Open", disabled: true }, { label: "Rename" }, { label: "Hidden", disabled: true }, { label: "Versions" }]);
    expect(focused()).toBe("Rename");
    key("ArrowUp");
    expect(focused()).toBe("Versions");
    key("ArrowDown");
    expect(focused()).toBe("Rename");
    key("ArrowDown");
    expect(focused()).toBe("Versions");
  });

  it("from outside its items, ArrowDown goes to the first and ArrowUp to the last", () => {
    const { menus } = renderMenu([{ label: "Open" }, { label: "Rename" }]);
    const menu = menus()[0]!;
    menu.tabIndex = -1;
    menu.focus();
    fireEvent.keyDown(menu, { key: "ArrowUp" });
    expect(focused()).toBe("Rename");
    menu.focus();
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(focused()).toBe("Open");
  });

  it("runs a chosen item and closes; a disabled item shows its reason", () => {
    const onSelect = vi.fn();
    const { onClose } = renderMenu([
      { label: "Open", onSelect },
      { label: "Show versions", disabled: true, reason: "Save to Lumeno first", separated: true },
    ]);
    const versions = screen.getByRole("menuitem", { name: "Show versions" });
    expect(versions.hasAttribute("disabled")).toBe(true);
    expect(document.getElementById(versions.getAttribute("aria-describedby")!)?.textContent).toBe("Save to Lumeno first");
    expect(screen.getAllByRole("separator")).toHaveLength(1);
    fireEvent.click(screen.getByRole("menuitem", { name: "Open" }));
    expect(onSelect).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on Escape and on a press outside, not on a press inside", () => {
    const { onClose } = renderMenu([{ label: "Open" }]);
    fireEvent.mouseDown(screen.getByRole("menuitem", { name: "Open" }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByText("page"));
    expect(onClose).toHaveBeenCalledTimes(1);
    key("Escape");
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  describe("submenu", () => {
    const moveTo = vi.fn();
    const items: ContextMenuItem[] = [
      { label: "Open" },
      {
        label: "Move to",
        submenu: [
          { label: "Loose drafts", onSelect: () => moveTo(null) },
          { label: "Salt", disabled: true },
          { label: "Tides", onSelect: () => moveTo(2) },
        ],
      },
      { label: "Set aside" },
    ];
    beforeEach(() => moveTo.mockClear());

    it("says it opens a menu, and opens on ArrowRight with its first enabled item focused", () => {
      renderMenu(items);
      const move = screen.getByRole("menuitem", { name: "Move to" });
      expect(move.getAttribute("aria-haspopup")).toBe("menu");
      expect(move.getAttribute("aria-expanded")).toBe("false");
      key("ArrowDown");
      key("ArrowRight");
      expect(move.getAttribute("aria-expanded")).toBe("true");
      expect(focused()).toBe("Loose drafts");
    });

    it("keeps arrows inside the submenu, wraps them there, and runs its item closing everything", () => {
      const { onClose, menus } = renderMenu(items);
      key("ArrowDown");
      key("Enter");
      key("ArrowUp");
      expect(focused()).toBe("Tides");
      key("ArrowDown");
      expect(focused()).toBe("Loose drafts");
      fireEvent.click(within(menus()[1]!).getByRole("menuitem", { name: "Tides" }));
      expect(moveTo).toHaveBeenCalledWith(2);
      expect(onClose).toHaveBeenCalledTimes(1);
    });

    it.each(["Escape", "ArrowLeft"])("%s in the submenu goes back to its item, leaving the menu open", (name) => {
      const { onClose, menus } = renderMenu(items);
      key("ArrowDown");
      key(" ");
      expect(menus()).toHaveLength(2);
      key(name);
      expect(menus()).toHaveLength(1);
      expect(focused()).toBe("Move to");
      expect(onClose).not.toHaveBeenCalled();
    });

    it("toggles on click and opens beside its item, inside the window", () => {
      const { menus } = renderMenu(items);
      const move = screen.getByRole("menuitem", { name: "Move to" });
      move.getBoundingClientRect = () => ({ right: 990, top: 690, left: 770, bottom: 720 }) as DOMRect;
      fireEvent.click(move);
      const sub = menus()[1]!;
      // min(986, 1000 - 220) across; min(686, 700 - 30 * 3 - 20) down.
      expect(sub.style).toMatchObject({ left: "780px", top: "590px", width: "220px" });
      fireEvent.mouseDown(sub);
      expect(menus()).toHaveLength(2);
      fireEvent.click(move);
      expect(menus()).toHaveLength(1);
    });

    it("Escape with the submenu open from the menu itself closes only the submenu", () => {
      const { onClose, menus } = renderMenu(items);
      fireEvent.click(screen.getByRole("menuitem", { name: "Move to" }));
      fireEvent.keyDown(screen.getByRole("menuitem", { name: "Set aside" }), { key: "Escape" });
      expect(menus()).toHaveLength(1);
      expect(onClose).not.toHaveBeenCalled();
    });
  });
});
