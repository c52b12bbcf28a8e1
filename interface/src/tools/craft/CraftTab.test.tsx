// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { DevicePage, RhymeSet } from "../../contract";
import { DeskApiError } from "../../session";
import { CraftTab } from "./CraftTab";
import { FakeDesk } from "./testing/fakeDesk";
import { makeWorld, type WorldOptions } from "./testing/world";

vi.stubEnv("VITE_LUMENO_APP_ENV", "development");

const settle = () => act(async () => undefined);

let writeText: ReturnType<typeof vi.fn>;
beforeEach(() => {
  writeText = vi.fn(async () => undefined);
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function setUp(over: Partial<WorldOptions> = {}, online = true) {
  const desk = new FakeDesk();
  const world = makeWorld({ desk, ...over });
  render(<CraftTab online={online} />, { wrapper: world.Wrapper });
  return { desk, ...world };
}

const words = (n: number, stem: string) => Array.from({ length: n }, (_, i) => `${stem}${i + 1}`);
const rhymes = (over: Partial<RhymeSet> = {}): RhymeSet => ({ word: "moon", perfect: ["june", "spoon"], slant: ["room"], ...over });

async function lookUp(word: string) {
  fireEvent.change(screen.getByLabelText("Word to rhyme"), { target: { value: word } });
  fireEvent.click(screen.getByRole("button", { name: /^(Find|Looking…)$/ }));
  await settle();
}

describe("CraftTab strip", () => {
  it("shows only Soon without the craft capability", () => {
    setUp({ capabilities: { craft: "absent" } });
    expect(screen.getByText("Soon")).toBeTruthy();
    expect(screen.queryByRole("tablist")).toBeNull();
  });

  it("keeps the sub-tab in the preferences and moves with the arrow keys, wrapping", async () => {
    const { prefsSeen, desk } = setUp();
    const strip = screen.getByRole("tablist", { name: "Craft" });
    const rhymesTab = screen.getByRole("tab", { name: "Rhymes" });
    expect(rhymesTab.getAttribute("aria-selected")).toBe("true");
    expect(rhymesTab.tabIndex).toBe(0);
    expect(screen.getByRole("tab", { name: "Devices" }).tabIndex).toBe(-1);

    fireEvent.keyDown(strip, { key: "ArrowLeft" });
    await settle();
    const devicesTab = screen.getByRole("tab", { name: "Devices" });
    expect(devicesTab.getAttribute("aria-selected")).toBe("true");
    expect(document.activeElement).toBe(devicesTab);
    expect(desk.open).toEqual(["getCraftCollections"]);

    fireEvent.keyDown(strip, { key: "ArrowRight" });
    expect(document.activeElement).toBe(screen.getByRole("tab", { name: "Rhymes" }));
    expect(prefsSeen).toEqual([{ craftSubTab: "devices" }, { craftSubTab: "rhymes" }]);
  });

  it("opens Devices on the list again after a visit to Rhymes", async () => {
    const { desk } = setUp({ prefs: { craftSubTab: "devices" } });
    desk.reply("getCraftCollections", { collections: [{ key: "sound", label: "Sound", devices: [{ slug: "assonance", name: "Assonance", path: "/devices/assonance/" }] }] });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: /Sound/ }));
    fireEvent.click(screen.getByRole("button", { name: "Assonance" }));
    expect(screen.getByRole("button", { name: "← Devices" })).toBeTruthy();

    fireEvent.click(screen.getByRole("tab", { name: "Rhymes" }));
    fireEvent.click(screen.getByRole("tab", { name: "Devices" }));
    expect(screen.queryByRole("button", { name: "← Devices" })).toBeNull();
  });
});

describe("RhymeFinder", () => {
  it("finds rhymes for one word and shows the groups that have words", async () => {
    const { desk } = setUp();
    await lookUp("  moon ");
    expect(screen.getByRole("button", { name: "Looking…" }).hasAttribute("disabled")).toBe(true);
    expect(desk.trace).toEqual(['lookupRhymes:{"word":"moon"}']);
    desk.reply("lookupRhymes", rhymes({ slant: [] }));
    await settle();
    expect(screen.getByText("Click a word to copy it.")).toBeTruthy();
    expect(screen.getByRole("region", { name: "Perfect" })).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Slant" })).toBeNull();
    expect(screen.getByRole("button", { name: "Find" }).hasAttribute("disabled")).toBe(false);
  });

  it.each(["two words", "moon!", "", "   "])("refuses %j without a request", async (word) => {
    const { desk } = setUp();
    await lookUp(word);
    expect(screen.getByRole("alert").textContent).toBe("Enter one word — letters, apostrophes and hyphens only.");
    expect(desk.trace).toEqual([]);
  });

  it.each([
    [new DeskApiError("rate_limited", { status: 429 }), "Too many lookups — give it a minute."],
    [new DeskApiError("invalid_request", { status: 400 }), "Enter one word — letters, apostrophes and hyphens only."],
    [new DeskApiError("server_error", { status: 500 }), "Needs a connection"],
    [new TypeError("fetch failed"), "Needs a connection"],
  ])("says a failed lookup (%s) and keeps the last result", async (error, sentence) => {
    const { desk } = setUp();
    await lookUp("moon");
    desk.reply("lookupRhymes", rhymes());
    await settle();
    await lookUp("tide");
    desk.fail("lookupRhymes", error);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(sentence);
    expect(screen.getByRole("button", { name: "Copy june" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Find" }).hasAttribute("disabled")).toBe(false);
  });

  it("tells a word nothing rhymes with, as the service spelled it", async () => {
    const { desk } = setUp();
    await lookUp("orange");
    desk.reply("lookupRhymes", rhymes({ word: "Orange", perfect: [], slant: [] }));
    await settle();
    expect(screen.getByText("Nothing in the dictionary rhymes with “Orange” — a good problem for a poet.")).toBeTruthy();
  });

  it("shows twelve chips, then all on request, and collapses on a new result", async () => {
    const { desk } = setUp();
    await lookUp("moon");
    desk.reply("lookupRhymes", rhymes({ perfect: words(30, "p") }));
    await settle();
    const perfect = () => screen.getByRole("region", { name: "Perfect" });
    expect(within(perfect()).getAllByRole("button", { name: /^Copy / })).toHaveLength(12);
    fireEvent.click(within(perfect()).getByRole("button", { name: "Show all 30" }));
    expect(within(perfect()).getAllByRole("button", { name: /^Copy / })).toHaveLength(30);
    expect(within(perfect()).queryByRole("button", { name: /^Show all/ })).toBeNull();

    await lookUp("moon");
    desk.reply("lookupRhymes", rhymes({ perfect: words(30, "q") }));
    await settle();
    expect(within(perfect()).getAllByRole("button", { name: /^Copy / })).toHaveLength(12);
  });

  it("copies a chip, which reads copied for 1,200 ms; a refused copy changes nothing", async () => {
    vi.useFakeTimers();
    const { desk } = setUp();
    await lookUp("moon");
    desk.reply("lookupRhymes", rhymes());
    await settle();

    fireEvent.click(screen.getByRole("button", { name: "Copy june" }));
    await settle();
    expect(writeText).toHaveBeenCalledWith("june");
    const chip = screen.getByRole("button", { name: "june — copied" });
    expect(chip.textContent).toBe("copied");
    act(() => vi.advanceTimersByTime(1_199));
    expect(screen.getByRole("button", { name: "june — copied" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole("button", { name: "Copy june" }).textContent).toBe("june");

    writeText.mockRejectedValueOnce(new Error("denied"));
    fireEvent.click(screen.getByRole("button", { name: "Copy spoon" }));
    await settle();
    expect(screen.getByRole("button", { name: "Copy spoon" })).toBeTruthy();
  });

  it("keeps the copied mark on the copied word, not on the chip in its place in the next result", async () => {
    vi.useFakeTimers();
    const { desk } = setUp();
    await lookUp("moon");
    desk.reply("lookupRhymes", rhymes());
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Copy june" }));
    await settle();
    expect(screen.getByRole("button", { name: "june — copied" })).toBeTruthy();
    await lookUp("day");
    desk.reply("lookupRhymes", rhymes({ word: "day", perfect: ["may", "june"], slant: [] }));
    await settle();
    expect(screen.getByRole("button", { name: "Copy may" }).textContent).toBe("may");
    expect(screen.getByRole("button", { name: "june — copied" })).toBeTruthy();
  });

  it("does nothing while blocked and says why", async () => {
    const { desk } = setUp({}, false);
    expect(screen.getByText("Needs a connection")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Find" }).hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByLabelText("Word to rhyme"), { target: { value: "moon" } });
    fireEvent.submit(screen.getByLabelText("Word to rhyme"));
    await settle();
    expect(desk.trace).toEqual([]);
  });
});

const page = (over: Partial<DevicePage> = {}): DevicePage => ({
  slug: "anaphora",
  name: "Anaphora",
  path: "/devices/anaphora/",
  introMd: "The **same** opening, again.",
  howToSpotMd: "- look at line starts",
  howToWriteMd: null,
  examples: [
    { lineExcerpt: "We shall fight", why: "Repeats the opening.", poemTitle: "Speech", poetName: "W. C.", poemPath: "/poems/speech" },
    { lineExcerpt: "I have a dream", why: "Again and again.", poemTitle: null, poetName: "M. L. K.", poemPath: "/poems/a/b" },
  ],
  faq: [{ q: "Is it rhetoric?", a: "Often *yes*." }],
  ...over,
});

describe("device browser", () => {
  async function openDevices() {
    const ctx = setUp({ prefs: { craftSubTab: "devices" } });
    return ctx;
  }

  it("says a failed collection load", async () => {
    const { desk } = await openDevices();
    desk.fail("getCraftCollections", new DeskApiError("network"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Couldn't load the devices — try again in a moment.");
  });

  it("shows a device page with its groups and opens only public pages", async () => {
    const { desk, openUrl } = await openDevices();
    desk.reply("getCraftCollections", {
      collections: [{ key: "rhetorical", label: "Rhetorical", devices: [{ slug: "anaphora", name: "Anaphora", path: "/devices/anaphora/" }] }],
    });
    await settle();
    const group = screen.getByRole("button", { name: /Rhetorical/ });
    expect(group.textContent).toContain("1 item");
    expect(group.getAttribute("aria-expanded")).toBe("false");
    fireEvent.click(group);
    fireEvent.click(screen.getByRole("button", { name: "Anaphora" }));
    expect(desk.trace.at(-1)).toBe("getCraftDevice:anaphora");
    desk.reply("getCraftDevice", page());
    await settle();

    expect(screen.getByRole("heading", { name: "Anaphora" })).toBeTruthy();
    expect(screen.getByText("same").tagName).toBe("STRONG");
    expect(screen.getByRole("button", { name: /Examples/ }).getAttribute("aria-expanded")).toBe("true");
    expect(screen.getByText("“We shall fight”")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /How to write it/ })).toBeNull();
    expect(screen.getByRole("button", { name: /How to spot it/ })).toBeTruthy();
    expect(screen.getByRole("button", { name: /Questions readers ask/ }).textContent).toContain("1 item");
    // A poem path outside the public families stays plain attribution.
    expect(screen.getByText("M. L. K.").tagName).toBe("P");

    fireEvent.click(screen.getByRole("button", { name: "Open the poem Speech on localhost" }));
    fireEvent.click(screen.getByRole("button", { name: "Open on localhost" }));
    await settle();
    expect(openUrl.mock.calls).toEqual([["http://localhost:3022/poems/speech"], ["http://localhost:3022/devices/anaphora/"]]);
  });

  it("offers no way out for a device path outside the public families", async () => {
    const { desk } = await openDevices();
    desk.reply("getCraftCollections", { collections: [{ key: "sound", label: "Sound", devices: [{ slug: "anaphora", name: "Anaphora", path: "x" }] }] });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: /Sound/ }));
    fireEvent.click(screen.getByRole("button", { name: "Anaphora" }));
    desk.reply("getCraftDevice", page({ path: "https://elsewhere.example/devices/anaphora", examples: [] }));
    await settle();
    expect(screen.queryByRole("button", { name: /^Open on/ })).toBeNull();
    expect(screen.queryByRole("button", { name: /Examples/ })).toBeNull();
  });

  it("says a failed page load and the back button still works", async () => {
    const { desk } = await openDevices();
    desk.reply("getCraftCollections", { collections: [{ key: "sound", label: "Sound", devices: [{ slug: "anaphora", name: "Anaphora", path: "x" }] }] });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: /Sound/ }));
    fireEvent.click(screen.getByRole("button", { name: "Anaphora" }));
    desk.fail("getCraftDevice", new DeskApiError("server_error", { status: 503 }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Couldn't open that device — try again in a moment.");
    fireEvent.click(screen.getByRole("button", { name: "← Devices" }));
    expect(desk.open).toEqual(["getCraftCollections"]);
  });
});
