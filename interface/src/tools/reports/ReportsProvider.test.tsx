// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { DEFAULT_REPORTS, type ReportsController } from "./reportsController";
import { ReportsProvider } from "./ReportsProvider";
import { FakeDeskTools } from "./testing/fakeDeskTools";
import { useReports } from "./useReports";

afterEach(cleanup);

function Probe({ seen }: { seen: ReportsController[] }) {
  seen.push(useReports());
  return null;
}

describe("ReportsProvider", () => {
  it("answers the idle default outside the provider", () => {
    const seen: ReportsController[] = [];
    render(<Probe seen={seen} />);
    expect(seen.at(-1)).toBe(DEFAULT_REPORTS);
  });

  it("keeps a draft's slot while it is listed and forgets it once it leaves the listing", () => {
    const tools = new FakeDeskTools();
    const seen: ReportsController[] = [];
    const tree = (openId: number | null, listed: number[]) => (
      <ReportsProvider openId={openId} tools={tools} listedIds={new Set(listed)}>
        <Probe seen={seen} />
      </ReportsProvider>
    );
    const view = render(tree(7, [7, 8]));
    act(() => seen.at(-1)?.setAim("a quiet scene"));
    view.rerender(tree(8, [7, 8]));
    expect(seen.at(-1)?.state.aim).toBe("");
    view.rerender(tree(7, [7, 8]));
    expect(seen.at(-1)?.state.aim).toBe("a quiet scene");
    view.rerender(tree(8, [8]));
    view.rerender(tree(7, [7, 8]));
    expect(seen.at(-1)?.state.aim).toBe("");
  });

  it("does not redraw for an operation that changes nothing", () => {
    const seen: ReportsController[] = [];
    const listed = new Set([7]);
    render(
      <ReportsProvider openId={7} tools={new FakeDeskTools()} listedIds={listed}>
        <Probe seen={seen} />
      </ReportsProvider>,
    );
    const renders = seen.length;
    act(() => {
      seen.at(-1)?.dismissVerdict();
      seen.at(-1)?.dismissError();
    });
    act(() => seen.at(-1)?.dismissReport());
    expect(seen.length).toBe(renders);
  });
});
