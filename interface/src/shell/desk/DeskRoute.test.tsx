// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { textToDoc } from "../../contract";
import { localDoc, T0 } from "../../writing-core/testing/fixtures";
import { deskWorld } from "./testing/deskWorld";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const trashed = localDoc({ title: "Old", deletedAt: T0, dirty: true, syncState: "pending" });

describe("DeskRoute", () => {
  it("shows the opening banner until the engine is ready, then the desk", async () => {
    const d = deskWorld({ documents: [localDoc({ contentJson: textToDoc("the moon") })], holdOpen: true });
    await d.ready();
    expect(screen.getByRole("status").textContent).toBe("Opening your desk…");
    d.world.openLibrary();
    await d.ready();
    expect(screen.getByRole("textbox", { name: "Poem body" })).toBeTruthy();
  });

  it("shows the engine's error when it cannot start", async () => {
    const d = deskWorld({ userId: null });
    await d.ready();
    expect(screen.getByRole("status").textContent).toBe(d.world.value().error);
  });

  it("says a draft the library does not hold is not on this device, with a way home", async () => {
    const d = deskWorld({ at: "/desk/nowhere" });
    await d.ready();
    expect(screen.getByText("That draft is not on this device.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back to your desk" }));
    expect(d.location()).toBe("/");
  });

  it("shows the trashed-draft view for a draft in Trash, and keeps it when the draft leaves the list", async () => {
    const d = deskWorld({ documents: [trashed] });
    await d.ready();
    expect(screen.getByRole("heading", { name: "Old" })).toBeTruthy();
    await act(() => d.world.value().forgetDocument("local-0001"));
    await d.ready();
    expect(d.stored()).toBeNull();
    expect(screen.getByRole("heading", { name: "Old" })).toBeTruthy();
  });

  it("shows a busy main area while a draft no longer listed is being kept as a new piece", async () => {
    let finish: (value: null) => void = () => undefined;
    const keeping = new Promise<null>((resolve) => {
      finish = resolve;
    });
    const gone = localDoc({ serverGoneAt: T0, dirty: true, syncState: "pending" });
    const d = deskWorld({ documents: [gone], pullOps: { keepAsNew: () => keeping } });
    await d.ready();
    act(() => {
      void d.world.value().keepAsNew("local-0001");
    });
    await act(() => d.world.value().forgetDocument("local-0001"));
    await d.ready();
    expect(d.stored()).toBeNull();
    expect(document.querySelector('[aria-busy="true"]')).not.toBeNull();
    await act(async () => finish(null));
  });

  it("holds an open lease on the draft while it shows it, so a gone draft stays listed", async () => {
    const gone = localDoc({ serverGoneAt: T0, contentJson: textToDoc("the moon") });
    const d = deskWorld({ documents: [gone] });
    await d.ready();
    expect(d.stored()).not.toBeNull();
    // Nothing had focus, so the banner takes it.
    expect(document.activeElement).toBe(screen.getByRole("region", { name: "Deleted forever from Lumeno" }));
  });
});
