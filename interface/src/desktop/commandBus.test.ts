import { describe, expect, it } from "vitest";

import { CommandBus } from "./commandBus";

describe("CommandBus", () => {
  it("the later of two equal registrations runs; removing it brings back the earlier", () => {
    const bus = new CommandBus();
    const ran: string[] = [];
    bus.register({ "save-now": () => void ran.push("first") });
    const remove = bus.register({ "save-now": () => void ran.push("second") });
    bus.run("save-now");
    remove();
    remove();
    bus.run("save-now");
    expect(ran).toEqual(["second", "first"]);
  });

  it("a higher priority wins even when registered earlier", () => {
    const bus = new CommandBus();
    const ran: string[] = [];
    bus.register({ "new-poem": () => void ran.push("desk") }, 1);
    bus.register({ "new-poem": () => void ran.push("shell") }, 0);
    bus.run("new-poem");
    expect(ran).toEqual(["desk"]);
  });

  it("registrations without the id take no part", () => {
    const bus = new CommandBus();
    const ran: string[] = [];
    bus.register({ bold: () => void ran.push("shell bold") });
    bus.register({ italic: () => void ran.push("desk italic") }, 1);
    bus.run("bold");
    expect(ran).toEqual(["shell bold"]);
    expect(bus.has("italic")).toBe(true);
    expect(bus.has("scene-break")).toBe(false);
  });

  it("run swallows an asynchronous failure but passes a synchronous one; runAsync passes both", async () => {
    const bus = new CommandBus();
    bus.register({
      "save-now": () => Promise.reject(new Error("flush failed")),
      quit: () => {
        throw new Error("sync failure");
      },
    });
    expect(() => bus.run("save-now")).not.toThrow();
    expect(() => bus.run("quit")).toThrow("sync failure");
    await expect(bus.runAsync("save-now")).rejects.toThrow("flush failed");
    await expect(bus.runAsync("new")).resolves.toBeUndefined();
  });
});
