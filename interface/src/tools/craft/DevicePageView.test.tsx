// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { DevicePage } from "../../contract";
import { DeskApiError } from "../../session";
import { DevicePageView, exampleAttribution } from "./DevicePageView";
import { FakeDesk } from "./testing/fakeDesk";
import { makeWorld } from "./testing/world";

vi.stubEnv("VITE_LUMENO_APP_ENV", "development");
afterEach(cleanup);

const settle = () => act(async () => undefined);
const device = (slug: string, name: string): DevicePage => ({
  slug,
  name,
  path: `/devices/${slug}/`,
  introMd: null,
  howToSpotMd: null,
  howToWriteMd: null,
  examples: [],
  faq: [],
});

describe("DevicePageView", () => {
  it("drops the answer for a slug no longer shown, and clears the other slug's page", async () => {
    const desk = new FakeDesk();
    const { Wrapper } = makeWorld({ desk });
    const { rerender } = render(<DevicePageView slug="anaphora" onBack={() => undefined} />, { wrapper: Wrapper });
    desk.reply("getCraftDevice", device("anaphora", "Anaphora"));
    await settle();
    rerender(<DevicePageView slug="epistrophe" onBack={() => undefined} />);
    expect(screen.queryByRole("heading")).toBeNull();
    rerender(<DevicePageView slug="litotes" onBack={() => undefined} />);
    desk.reply("getCraftDevice", device("epistrophe", "Epistrophe"));
    await settle();
    expect(screen.queryByRole("heading")).toBeNull();
    desk.reply("getCraftDevice", device("litotes", "Litotes"));
    await settle();
    expect(screen.getByRole("heading", { name: "Litotes" })).toBeTruthy();
    expect(desk.trace).toEqual(["getCraftDevice:anaphora", "getCraftDevice:epistrophe", "getCraftDevice:litotes"]);
  });

  it("says a failed load of the slug shown", async () => {
    const desk = new FakeDesk();
    const { Wrapper } = makeWorld({ desk });
    const { rerender } = render(<DevicePageView slug="anaphora" onBack={() => undefined} />, { wrapper: Wrapper });
    desk.reply("getCraftDevice", device("anaphora", "Anaphora"));
    await settle();
    rerender(<DevicePageView slug="epistrophe" onBack={() => undefined} />);
    rerender(<DevicePageView slug="anaphora" onBack={() => undefined} />);
    desk.fail("getCraftDevice", new DeskApiError("network"));
    desk.fail("getCraftDevice", new DeskApiError("network"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Couldn't open that device — try again in a moment.");
  });

  it.each([
    [{ poemTitle: "Speech", poetName: "W. C." }, "Speech · W. C."],
    [{ poemTitle: null, poetName: "W. C." }, "W. C."],
    [{ poemTitle: "  ", poetName: null }, null],
  ])("attributes %j as %j", (example, text) => {
    expect(exampleAttribution(example)).toBe(text);
  });
});
