import { describe, expect, it } from "vitest";
import { callHook } from "./harness/page";
import { useScene } from "./harness/scene";
import { hooks } from "../interface/src/testing/hooks/contract";

// The web view's JavaScript engine is not the one the units run on; the service's times and
// the document text rules must read the same in both.
const cases = {
  timestamps: [
    "2026-02-28T23:59:59Z",
    "2024-02-29T12:00:00+02:00",
    "2023-02-29T12:00:00Z",
    "2026-01-01T00:00Z",
    "2026-01-01T00:00:00",
    "2026-12-17T04:42:22.123456-05:30",
    "2026-13-01T00:00:00Z",
    " 2026-01-01T00:00:00Z",
  ],
  httpDates: ["Sun, 06 Nov 1994 08:49:37 GMT", "Mon, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Thu, 17 Dec 2026 04:42:22 GMT"],
  texts: ["", "one line", "first\nsecond\n\n***\nafter the break", "  spaced  \r\nwindows line", "😀".repeat(150) + "\nrest"],
  titles: ["", "   ", "  Title  ", "x".repeat(199) + "😀", "😀".repeat(120)],
};

const scene = useScene();

describe("the contract in the real web view", () => {
  it("reads times, converts text and checks records exactly as the units' engine does", async () => {
    await scene.startDesktop();
    const { session } = await scene.open();
    const inWebView = await callHook<ReturnType<typeof hooks.contractReadings>>(session, "contractReadings", cases);
    const inNode = hooks.contractReadings(cases);
    expect(inWebView).toEqual(JSON.parse(JSON.stringify(inNode)));
    // And the readings are the right ones, not merely the same wrong ones.
    expect(inWebView.timestamps.map((t) => t !== null)).toEqual([true, true, false, false, false, true, false, false]);
    expect(inWebView.httpDates).toEqual([784111777000, null, null, Date.UTC(2026, 11, 17, 4, 42, 22)]);
    expect(inWebView.sampleDocumentValid).toBe(true);
    expect(inWebView.extraKeyStripped).toBe(true);
  });
});
