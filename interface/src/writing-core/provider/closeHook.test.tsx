// @vitest-environment jsdom
import { act, cleanup } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installCloseHook } from "./closeHook";
import type { ShellWindow } from "./engineServices";
import { makeWorld, type WorldOptions } from "./testing/providerWorld";
import { deferred } from "../../testing/deferred";
import { textToDoc } from "../../contract";

afterEach(() => cleanup());

const FLOW = ["hook", "flush", "prefs", "app_background", "destroy"];

async function readyWorld(options: WorldOptions = {}) {
  const world = makeWorld(options);
  const view = world.mount();
  await world.flushAll();
  world.value().registerBeforeClose(async () => {
    world.timeline.push("hook");
  });
  world.timeline.length = 0;
  return { world, view };
}

describe("what closing does in each provider state", () => {
  it.each([
    { state: "starting", options: { holdOpen: true }, button: ["native-close"], command: [] },
    { state: "unavailable", options: { userId: null }, button: ["native-close"], command: [] },
    { state: "ready", options: {}, button: FLOW, command: FLOW },
    { state: "ready, focus listener refused", options: { window: "focus-fails" }, button: ["native-close"], command: [] },
    { state: "ready, close listener refused", options: { window: "close-fails" }, button: ["native-close"], command: FLOW },
  ] as const)("$state", async ({ options, button, command }) => {
    const pressed = await readyWorld(options);
    await pressed.world.pressCloseButton();
    await pressed.world.flushAll();
    expect(pressed.world.timeline).toEqual(button);

    const commanded = await readyWorld(options);
    await act(() => commanded.world.value().closeWindow());
    expect(commanded.world.timeline).toEqual(command);
  });

  it("gives the close back to the window once the provider goes", async () => {
    const { world, view } = await readyWorld();
    expect(world.listenerCounts()).toMatchObject({ focus: 1, close: 1 });
    const late = world.value();
    view.unmount();
    expect(world.listenerCounts()).toMatchObject({ focus: 0, close: 0 });
    await world.pressCloseButton();
    await late.closeWindow();
    expect(world.timeline).toEqual(["native-close"]);
  });
});

describe("the close flow the provider runs", () => {
  it("runs the hooks registered when it starts, in order, past a failing one, and not removed ones", async () => {
    const { world } = await readyWorld();
    const value = world.value();
    value.registerBeforeClose(async () => {
      world.timeline.push("failing-hook");
      throw new Error("editor gone");
    });
    const remove = value.registerBeforeClose(async () => {
      world.timeline.push("removed-hook");
    });
    remove();
    remove();
    await act(() => value.closeWindow());
    expect(world.timeline).toEqual(["hook", "failing-hook", "flush", "prefs", "app_background", "destroy"]);
  });

  it("reports a send that outlasts the budget once, then saves preferences and destroys the window", async () => {
    const { world } = await readyWorld();
    world.value().registerBeforeClose(() => new Promise(() => undefined));
    const closing = world.value().closeWindow();
    await world.flushAll();
    expect(world.timeline).toEqual(["hook"]);
    expect(world.budget.map((timer) => timer.ms)).toEqual([3000]);
    await act(async () => {
      world.budget[0]!.fn();
      await closing;
    });
    expect(world.timeline).toEqual(["hook", "app_error:close_send_timed_out", "prefs", "app_background", "destroy"]);
  });

  it("records no timeout when the saving work finishes within the budget", async () => {
    const { world } = await readyWorld();
    await act(() => world.value().closeWindow());
    expect(world.timeline).not.toContain("app_error:close_send_timed_out");
    expect(world.budget[0]!.cleared).toBe(true);
  });

  it("leaves the window open when destroying it fails: the command fails, the close button warns", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { world } = await readyWorld({ destroyFails: true });
    await expect(act(() => world.value().closeWindow())).rejects.toThrow("host_unreachable");
    world.timeline.length = 0;
    await world.pressCloseButton();
    await world.flushAll();
    expect(world.timeline).toEqual(["hook", "flush", "prefs", "app_background"]);
    expect(warn).toHaveBeenCalledWith("closing the window failed", expect.any(Error));
  });
});

describe("closing while words could not be stored on this device", () => {
  const words = (text: string) => ({ contentJson: textToDoc(text) });

  /// A world whose drafts were written as `story` says, then asked to close, the question
  /// answering `answer`.
  async function closeAfter(story: (world: ReturnType<typeof makeWorld>, drafts: string[]) => Promise<void>, answer: boolean) {
    // Offline, so the flush ends without sending the new drafts.
    const { world } = await readyWorld({ online: false });
    const value = world.value();
    const drafts: string[] = [];
    for (let n = 0; n < 2; n++) drafts.push((await act(() => value.createDocument("poem")))!.localId);
    await story(world, drafts);
    value.registerCloseQuestion(async (count) => {
      world.timeline.push(`asked:${count}`);
      return answer;
    });
    world.timeline.length = 0;
    await act(() => value.closeWindow());
    return world.timeline;
  }

  const failingEdit = async (world: ReturnType<typeof makeWorld>, localId: string, text: string) => {
    world.io.refuseNextWrite("store_io");
    await expect(act(() => world.value().edit(localId, words(text)))).rejects.toBeDefined();
  };

  it.each([
    {
      case: "one draft's words refused, the writer keeps the window",
      story: (world, [a]) => failingEdit(world, a!, "lamps"),
      answer: false,
      timeline: ["hook", "flush", "prefs", "asked:1"],
    },
    {
      case: "one draft's words refused, the writer closes",
      story: (world, [a]) => failingEdit(world, a!, "lamps"),
      answer: true,
      timeline: ["hook", "flush", "prefs", "asked:1", "app_background", "destroy"],
    },
    {
      case: "two drafts' words refused",
      story: async (world, [a, b]) => {
        await failingEdit(world, a!, "lamps");
        await failingEdit(world, b!, "harbour");
      },
      answer: false,
      timeline: ["hook", "flush", "prefs", "asked:2"],
    },
    {
      case: "refused words stored by a later try",
      story: async (world, [a]) => {
        await failingEdit(world, a!, "lamps");
        await act(() => world.value().edit(a!, words("lamps come on")));
      },
      answer: false,
      timeline: ["hook", "flush", "prefs", "app_background", "destroy"],
    },
  ] satisfies Array<{ case: string; story: (world: ReturnType<typeof makeWorld>, drafts: string[]) => Promise<void>; answer: boolean; timeline: string[] }>)(
    "$case",
    async ({ story, answer, timeline }) => {
      expect(await closeAfter(story, answer)).toEqual(timeline);
    },
  );

  it("asks for the words the close's own saving could not store, and closes without asking once it stored them", async () => {
    const { world } = await readyWorld({ online: false });
    const value = world.value();
    const { localId } = (await act(() => value.createDocument("poem")))!;
    let save: () => Promise<unknown> = async () => undefined;
    value.registerBeforeClose(() => save());
    value.registerCloseQuestion(async (count) => {
      world.timeline.push(`asked:${count}`);
      return false;
    });
    // The flow ignores the hook's failure, as it ignores the desk's failed commit.
    save = () => {
      world.io.refuseNextWrite("store_io");
      return value.edit(localId, words("the last line"));
    };
    world.timeline.length = 0;
    await world.pressCloseButton();
    await world.flushAll();
    expect(world.timeline).toEqual(["hook", "app_error:storage_write_failed", "flush", "prefs", "asked:1"]);

    save = () => value.edit(localId, words("the last line"));
    world.timeline.length = 0;
    await world.pressCloseButton();
    await world.flushAll();
    expect(world.timeline).toEqual(["hook", "flush", "prefs", "app_background", "destroy"]);
  });
});

describe("installCloseHook", () => {
  function gatedWindow() {
    const gate = deferred<void>();
    const log: string[] = [];
    const win: ShellWindow = {
      onFocusChanged: async () => {
        log.push("focus:listen");
        await gate.promise;
        return async () => {
          log.push("focus:removed");
        };
      },
      onCloseRequested: async () => {
        log.push("close:listen");
        return async () => {
          log.push("close:removed");
        };
      },
      destroy: async () => undefined,
    };
    return { win, gate, log };
  }

  it("removes a listener that registers after the provider went, and registers nothing after it", async () => {
    const { win, gate, log } = gatedWindow();
    let live = true;
    const owned: Array<() => void> = [];
    let runner: unknown = null;
    const installing = installCloseHook(
      win,
      { live: () => live, own: (remove) => owned.push(remove) },
      {
        onFocusGained: () => undefined,
        runner: async () => undefined,
        installRunner: (installed) => {
          runner = installed;
        },
        onCloseFailed: () => undefined,
      },
    );
    live = false;
    gate.resolve();
    expect(await installing).toBe("none");
    await Promise.resolve();
    expect(log).toEqual(["focus:listen", "focus:removed"]);
    expect(owned).toEqual([]);
    expect(runner).toBeNull();
  });
});
