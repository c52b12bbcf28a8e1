// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { CommandBus } from "../../desktop/commandBus";
import type { CapabilityState } from "../../session/accountState";
import { newMenuAt, newMenuItems } from "./newMenu";

describe("the New menu", () => {
  it.each<[CapabilityState, boolean, string | null]>([
    ["available", true, null],
    ["absent", true, "Soon"],
    ["available", false, "Needs a connection"],
    ["unknown", true, "Needs a connection"],
  ])("offers a book with %s books while online=%s: %s", (projects, online, reason) => {
    const book = newMenuItems(new CommandBus(), projects, online)[2]!;
    expect(book).toMatchObject({ label: "Book", disabled: reason !== null, reason });
  });

  it("runs the new-draft commands on the shell's bus", () => {
    const bus = new CommandBus();
    const ran: string[] = [];
    bus.register({ "new-poem": () => void ran.push("poem"), "new-story": () => void ran.push("story") });
    const [poem, story] = newMenuItems(bus, "available", true);
    poem!.onSelect!();
    story!.onSelect!();
    expect(ran).toEqual(["poem", "story"]);
  });

  it("opens 4 px below its anchor's left edge, or at 24, 64 without one", () => {
    const anchor = document.createElement("button");
    anchor.getBoundingClientRect = () => ({ left: 30, bottom: 50 }) as DOMRect;
    expect(newMenuAt(anchor)).toEqual({ x: 30, y: 54, anchor });
    expect(newMenuAt(null)).toEqual({ x: 24, y: 64, anchor: null });
  });
});
