// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { textToDoc } from "../../contract";
import { ToolRunRefusal } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { localDoc } from "../../writing-core/testing/fixtures";
import { audioPlayback } from "../reports/testing/samples";
import { tabWorld } from "../reports/testing/tabWorld";

const POEM = "The heron stands in water\nand the water holds the sky";
const FAILED = "The reading could not be opened — try again in a moment.";
const NOW = Date.UTC(2026, 11, 17, 9, 0, 0);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function draft(over: Partial<LocalDocument> = {}): LocalDocument {
  return localDoc({ contentJson: textToDoc(POEM), body: POEM, ...over });
}

const flush = () => act(async () => undefined);
const section = () => within(screen.getByRole("region", { name: "Read-aloud" }));

/// Answers every fetch of the stored recording still out, settling the fetches it causes too.
async function answerAudio(world: ReturnType<typeof tabWorld>, value: unknown) {
  while (world.tools.open.includes("getAudioPlayback")) {
    if (value instanceof Error) world.tools.fail("getAudioPlayback", value);
    else world.tools.reply("getAudioPlayback", value);
    await flush();
  }
}

const fetches = (world: ReturnType<typeof tabWorld>) => world.tools.trace.filter((call) => call.startsWith("getAudioPlayback")).length;

describe("read-aloud phases", () => {
  it("requests a reading, fetches it when the run ends, and announces it", async () => {
    const world = tabWorld();
    world.mount(draft());
    expect(fetches(world)).toBe(1);
    await answerAudio(world, null);
    fireEvent.click(section().getByRole("button", { name: "Read aloud" }));
    expect(world.tools.trace).toContain("readAloud:7");
    const preparing = section().getByRole("button", { name: "Preparing the reading…" });
    expect(preparing).toHaveProperty("disabled", true);
    expect(preparing.getAttribute("aria-busy")).toBe("true");
    await answerAudio(world, null);
    world.tools.reply("readAloud", { cached: false, result: { durationSec: 42, bodyHash: "hash-1" } });
    await flush();
    await answerAudio(world, audioPlayback());
    expect(section().getByRole("button", { name: "Play reading" })).toBeTruthy();
    expect(section().queryByRole("button", { name: "Read aloud" })).toBeNull();
    expect(section().getByText("The reading is ready.")).toBeTruthy();
    expect(section().getByText("0:00 / 0:42")).toBeTruthy();
  });

  it("fetches a recording once: its own answer does not ask again", async () => {
    const world = tabWorld();
    world.mount(draft());
    await answerAudio(world, audioPlayback());
    expect(section().getByRole("button", { name: "Play reading" })).toBeTruthy();
    expect(fetches(world)).toBe(1);
  });

  it("shows a reading that finished while the first fetch was still out", async () => {
    const world = tabWorld();
    world.mount(draft());
    fireEvent.click(section().getByRole("button", { name: "Read aloud" }));
    world.tools.reply("readAloud", { cached: false, result: { durationSec: 42, bodyHash: "hash-1" } });
    await flush();
    expect(fetches(world)).toBe(1);
    world.tools.reply("getAudioPlayback", null);
    await flush();
    expect(fetches(world)).toBe(2);
    await answerAudio(world, audioPlayback());
    expect(section().getByRole("button", { name: "Play reading" })).toBeTruthy();
  });

  it("keeps the old recording playable when the text moves on, and offers to read again", async () => {
    const world = tabWorld();
    const view = world.mount(draft());
    await answerAudio(world, audioPlayback());
    const before = fetches(world);
    view.show(draft({ serverRev: 4, body: `${POEM}\nand more`, contentJson: textToDoc(`${POEM}\nand more`) }));
    expect(fetches(world)).toBe(before + 1);
    await answerAudio(world, null);
    expect(section().getByRole("button", { name: "Play reading" })).toBeTruthy();
    expect(section().getByRole("button", { name: "Text changed — read again" })).toBeTruthy();
    expect(section().queryByText("The reading is ready.")).toBeNull();
  });

  it("refuses an http address even when an earlier recording existed", async () => {
    const world = tabWorld();
    const view = world.mount(draft());
    await answerAudio(world, audioPlayback());
    view.show(draft({ serverRev: 4 }));
    await answerAudio(world, audioPlayback("http://audio.example/reading.mp3"));
    expect(section().getByText(FAILED)).toBeTruthy();
    expect(section().queryByRole("button", { name: "Play reading" })).toBeNull();
    expect(section().getByRole("button", { name: "Read aloud" })).toBeTruthy();
  });

  it.each<[string, Partial<LocalDocument>, boolean]>([
    ["in conflict", { syncState: "conflict" }, true],
    ["not yet on the service", { serverRev: null }, true],
    ["offline", {}, false],
  ])("fetches nothing for a draft %s", (_name, over, online) => {
    const world = tabWorld();
    world.mount(draft(over), online);
    expect(fetches(world)).toBe(0);
  });

  it("shows only Soon without the capability", () => {
    const world = tabWorld({ capabilities: { read_aloud: "absent" } });
    world.mount(draft());
    expect(section().getByText("Soon")).toBeTruthy();
    expect(section().queryByRole("button")).toBeNull();
    expect(fetches(world)).toBe(0);
  });

  it("shows a failed run under the submit block and leaves the phase as it was", async () => {
    const again = tabWorld();
    again.mount(draft());
    await answerAudio(again, null);
    fireEvent.click(section().getByRole("button", { name: "Read aloud" }));
    again.tools.fail("readAloud", new ToolRunRefusal("Needs a connection", "network"));
    await answerAudio(again, null);
    const submit = within(screen.getByRole("region", { name: "Submit for review" }));
    expect(submit.getByRole("alert").textContent).toBe("Needs a connection");
    expect(section().getByRole("button", { name: "Read aloud" })).toHaveProperty("disabled", false);
  });

  it("shows a failed run where review submission is not offered", async () => {
    const world = tabWorld({ capabilities: { submit_review: "absent" } });
    world.mount(draft());
    await answerAudio(world, null);
    fireEvent.click(section().getByRole("button", { name: "Read aloud" }));
    world.tools.fail("readAloud", new ToolRunRefusal("Needs a connection", "network"));
    await answerAudio(world, null);
    expect(screen.getByRole("alert").textContent).toBe("Needs a connection");
  });

  it("disables the button past 5,000 characters with the gate's reason", async () => {
    const long = "x".repeat(5_001);
    const world = tabWorld();
    world.mount(draft({ contentJson: textToDoc(long), body: long }));
    await answerAudio(world, null);
    expect(section().getByRole("button", { name: "Read aloud" })).toHaveProperty("disabled", true);
    expect(section().getByText("Read-aloud covers drafts up to 5,000 characters — this draft is 5,001.")).toBeTruthy();
  });
});

describe("reading transport", () => {
  async function ready(expiresInSeconds = 600) {
    const world = tabWorld();
    const view = world.mount(draft());
    await answerAudio(world, audioPlayback("https://audio.example/reading.mp3", expiresInSeconds));
    const player = world.players.at(-1);
    if (!player) throw new Error("no player");
    return { world, view, player, play: () => section().getByRole("button", { name: /reading$/ }) };
  }

  it("plays and pauses, and goes back to 0 at the end", async () => {
    const { player, play } = await ready();
    expect(player.trace).toEqual(["load:https://audio.example/reading.mp3"]);
    fireEvent.click(play());
    await flush();
    expect(play().getAttribute("aria-label")).toBe("Pause reading");
    expect(section().getByText("Playing the reading.")).toBeTruthy();
    act(() => player.fire.timeUpdate(12.7));
    expect(section().getByText("0:12 / 0:42")).toBeTruthy();
    act(() => player.fire.ended());
    expect(play().getAttribute("aria-label")).toBe("Play reading");
    expect(section().getByText("0:00 / 0:42")).toBeTruthy();
  });

  it("seeks by keys within the recording and takes the media's own duration", async () => {
    const { player } = await ready();
    const track = section().getByRole("slider", { name: "Reading position" });
    act(() => player.fire.timeUpdate(40));
    fireEvent.keyDown(track, { key: "ArrowRight" });
    expect(track.getAttribute("aria-valuetext")).toBe("0:42 of 0:42");
    expect(player.trace.at(-1)).toBe("seek:42");
    fireEvent.keyDown(track, { key: "Home" });
    expect(track.getAttribute("aria-valuetext")).toBe("0:00 of 0:42");
    act(() => player.fire.durationKnown(61.4));
    expect(track.getAttribute("aria-valuemax")).toBe("61");
    fireEvent.keyDown(track, { key: "End" });
    expect(track.getAttribute("aria-valuetext")).toBe("1:01 of 1:01");
  });

  it("seeks to the pressed fraction of the track", async () => {
    const { player } = await ready();
    const track = section().getByRole("slider", { name: "Reading position" });
    track.getBoundingClientRect = () => ({ left: 100, width: 200, top: 0, right: 300, bottom: 4, height: 4, x: 100, y: 0, toJSON: () => ({}) });
    // jsdom has no PointerEvent; a mouse event of that type carries the coordinates.
    const press = (clientX: number) => act(() => void track.dispatchEvent(new MouseEvent("pointerdown", { clientX, bubbles: true })));
    press(150);
    expect(player.trace.at(-1)).toBe("seek:10.5");
    expect(track.getAttribute("aria-valuetext")).toBe("0:10 of 0:42");
    press(400);
    expect(player.trace.at(-1)).toBe("seek:42");
  });

  it("renews an address that lapses within 5 s before playing, at the same position", async () => {
    const { world, player, play } = await ready(4);
    act(() => player.fire.timeUpdate(9));
    fireEvent.click(play());
    fireEvent.click(play());
    await flush();
    expect(player.trace).not.toContain("play");
    await answerAudio(world, audioPlayback("https://audio.example/renewed.mp3", 600));
    expect(player.trace.slice(1)).toEqual(["load:https://audio.example/renewed.mp3", "seek:9", "play"]);
    expect(section().getByText("0:09 / 0:42")).toBeTruthy();
  });

  it("keeps playing where it is when the same reading comes back at a new address, and takes it at the next play", async () => {
    const { world, view, player, play } = await ready();
    fireEvent.click(play());
    await flush();
    act(() => player.fire.timeUpdate(12));
    view.show(draft({ serverRev: 4 }));
    await answerAudio(world, audioPlayback("https://audio.example/signed-again.mp3"));
    expect(player.trace).toEqual(["load:https://audio.example/reading.mp3", "play"]);
    expect(section().getByText("0:12 / 0:42")).toBeTruthy();
    fireEvent.click(play());
    fireEvent.click(play());
    await flush();
    expect(player.trace.slice(2)).toEqual(["pause", "load:https://audio.example/signed-again.mp3", "seek:12", "play"]);
  });

  it("shows the could-not-open sentence when renewal finds nothing, and when the media refuses to start", async () => {
    const first = await ready(4);
    fireEvent.click(first.play());
    await answerAudio(first.world, null);
    expect(section().getByText(FAILED)).toBeTruthy();
    expect(first.player.trace).not.toContain("play");
    cleanup();
    const second = await ready();
    second.player.refuseNextPlay = true;
    fireEvent.click(second.play());
    await flush();
    expect(section().getByText(FAILED)).toBeTruthy();
    act(() => second.player.fire.error());
    expect(section().getAllByText(FAILED)).toHaveLength(1);
  });
});
