// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { useTimeZoneReport, type TimeZoneReportInputs } from "./useTimeZoneReport";

const flush = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

function mount(initial: Partial<TimeZoneReportInputs>) {
  const trace: string[] = [];
  let props: TimeZoneReportInputs = {
    progressReady: true,
    knownZone: "Europe/London",
    lastPullAt: null,
    sendZone: async (zone) => void trace.push(`send:${zone}`),
    refreshProgress: async () => void trace.push("refresh"),
    detect: () => "America/Chicago",
    ...initial,
  };
  function Probe(p: TimeZoneReportInputs) {
    useTimeZoneReport(p);
    return null;
  }
  const view = render(<Probe {...props} />);
  const update = async (changes: Partial<TimeZoneReportInputs>) => {
    props = { ...props, ...changes };
    view.rerender(<Probe {...props} />);
    await flush();
  };
  return { trace, update };
}

describe("useTimeZoneReport", () => {
  it("waits for the progress state, reports once, then refreshes it", async () => {
    const app = mount({ progressReady: false });
    await flush();
    expect(app.trace).toEqual([]);
    await app.update({ progressReady: true });
    expect(app.trace).toEqual(["send:America/Chicago", "refresh"]);

    // Later pulls and the refreshed snapshot send nothing more for the same zone.
    await app.update({ lastPullAt: "2026-12-17T08:00:00Z" });
    await app.update({ knownZone: "America/Chicago" });
    await app.update({ knownZone: "Europe/London", lastPullAt: "2026-12-17T08:05:00Z" });
    expect(app.trace).toEqual(["send:America/Chicago", "refresh"]);
  });

  it("tries again after a pull when the system zone has changed", async () => {
    const app = mount({ detect: () => "Europe/London" });
    await flush();
    expect(app.trace).toEqual([]);
    await app.update({ detect: () => "Asia/Tokyo", lastPullAt: "2026-12-17T08:00:00Z" });
    expect(app.trace).toEqual(["send:Asia/Tokyo", "refresh"]);
  });

  it("does not refresh after a failed report", async () => {
    const trace: string[] = [];
    mount({
      sendZone: async (zone) => {
        trace.push(`send:${zone}`);
        throw new Error("network");
      },
      refreshProgress: async () => void trace.push("refresh"),
    });
    await flush();
    expect(trace).toEqual(["send:America/Chicago"]);
  });
});
