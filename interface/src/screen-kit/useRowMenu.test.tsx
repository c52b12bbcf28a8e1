// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ContextMenu } from "./ContextMenu";
import { actionsLabel, useRowMenu } from "./useRowMenu";

afterEach(cleanup);
beforeEach(() => {
  Object.assign(window, { innerWidth: 1200, innerHeight: 800 });
});

function Row() {
  const main = useRef<HTMLButtonElement>(null);
  const menu = useRowMenu(main);
  return (
    <div onContextMenu={menu.onContextMenu}>
      <button ref={main} onKeyDown={menu.onMainKeyDown}>
        Heron
      </button>
      <button aria-label={actionsLabel("Heron")} onClick={menu.openFromButton}>
        ⋯
      </button>
      {menu.at ? <ContextMenu x={menu.at.x} y={menu.at.y} items={[{ label: "Open" }, { label: "Rename" }]} onClose={menu.close} /> : null}
    </div>
  );
}

const rect = (left: number, top: number) => () => ({ left, top, bottom: top + 30, right: left + 30, width: 30, height: 30 }) as DOMRect;
const menuAt = () => {
  const menu = screen.getByRole("menu");
  return [menu.style.left, menu.style.top];
};

describe("useRowMenu", () => {
  it("opens from the ⋯ button below and to its left, and gives focus back to the main button", () => {
    render(<Row />);
    const actions = screen.getByRole("button", { name: "Actions for Heron" });
    actions.getBoundingClientRect = rect(400, 100);
    fireEvent.click(actions);
    expect(menuAt()).toEqual(["240px", "132px"]);
    expect(document.activeElement?.textContent).toBe("Open");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Heron" }));
  });

  it("opens at the pointer on a secondary click, and from Shift+F10 on the main button", () => {
    render(<Row />);
    const main = screen.getByRole("button", { name: "Heron" });
    fireEvent.contextMenu(main, { clientX: 50, clientY: 60 });
    expect(menuAt()).toEqual(["50px", "60px"]);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    main.getBoundingClientRect = rect(10, 200);
    fireEvent.keyDown(main, { key: "F10" });
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.keyDown(main, { key: "F10", shiftKey: true });
    expect(menuAt()).toEqual(["34px", "230px"]);
  });
});
