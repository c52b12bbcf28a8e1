// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CHECK_FAILED_TEXT, UP_TO_DATE_TEXT, UPDATE_READY_TEXT, type UpdateNoticeModel } from "../../desktop/update";
import { UpdateNotice } from "./UpdateNotice";

afterEach(cleanup);

function show(view: UpdateNoticeModel) {
  const handlers = { onRestart: vi.fn(), onLater: vi.fn(), onClose: vi.fn() };
  render(<UpdateNotice view={view} {...handlers} />);
  return handlers;
}

const names = () => screen.queryAllByRole("button").map((b) => [b.textContent, (b as HTMLButtonElement).disabled]);

describe("UpdateNotice", () => {
  it("offers a ready update: restart or later", () => {
    const { onRestart, onLater, onClose } = show({ kind: "ready", text: UPDATE_READY_TEXT, version: "1.1.0", installing: false });
    expect(screen.getByRole("status").textContent).toContain(UPDATE_READY_TEXT);
    expect(names()).toEqual([
      ["Restart to update", false],
      ["Later", false],
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Restart to update" }));
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(onRestart).toHaveBeenCalledTimes(1);
    expect(onLater).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("while installing shows only a disabled Restarting…", () => {
    show({ kind: "ready", text: UPDATE_READY_TEXT, version: "1.1.0", installing: true });
    expect(names()).toEqual([["Restarting…", true]]);
  });

  it.each([
    { text: UP_TO_DATE_TEXT, tone: "polite" as const, role: "status", edge: false },
    { text: CHECK_FAILED_TEXT, tone: "alert" as const, role: "alert", edge: true },
  ])("says '$text' in a $role region with Close", ({ text, tone, role, edge }) => {
    const { onClose } = show({ kind: "said", text, tone });
    const region = screen.getByRole(role);
    expect(region.textContent).toContain(text);
    expect(region.classList.contains("notice--alert")).toBe(edge);
    expect(names()).toEqual([["Close", false]]);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
