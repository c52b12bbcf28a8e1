// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter, Outlet, Route, Routes, useLocation, useNavigate } from "react-router-dom";
import type { FullArcReport } from "../../contract";
import { DeskApiError } from "../../session/deskApiError";
import type { ShellContext } from "../../screen-kit/shellContext";
import { type EngineContextValue } from "../../writing-core/provider/engineContext";
import { FixedEngine } from "../../writing-core/provider/testing/FixedEngine";
import { ArcReportRoute, reportIdOf } from "./ArcReportRoute";
import { ArcContext, UNPROVIDED_ARC, type ArcState } from "./arcState";
import { fullReport } from "./testing/arcRecords";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(cleanup);

describe("reportIdOf", () => {
  it.each([
    ["7", 7],
    ["abc", null],
    ["1.5", null],
    ["0x10", null],
    ["1e2", null],
    [" 7", null],
    ["99999999999999999999", null],
    ["", null],
    [undefined, null],
  ])("%j is %j", (param, id) => {
    expect(reportIdOf(param)).toBe(id);
  });
});

function open(path: string, arc: Partial<ArcState>) {
  const saySentence = vi.fn();
  const shell = { saySentence, sentence: null } as unknown as ShellContext;
  const locations: string[] = [];
  function Where() {
    locations.push(useLocation().pathname);
    const navigate = useNavigate();
    return (
      <button type="button" onClick={() => navigate("/")}>
        leave
      </button>
    );
  }
  render(
    <FixedEngine value={{ online: true } as EngineContextValue}>
      <ArcContext.Provider value={{ ...UNPROVIDED_ARC, ...arc }}>
        <MemoryRouter initialEntries={["/", path]} initialIndex={1}>
          <Where />
          <Routes>
            <Route element={<Outlet context={shell} />}>
              <Route path="/" element={<p>home</p>} />
              <Route path="/arc/:id" element={<ArcReportRoute />} />
            </Route>
          </Routes>
        </MemoryRouter>
      </ArcContext.Provider>
    </FixedEngine>,
  );
  return { saySentence, locations };
}

const NOT_HERE = { text: "That report isn't on this desk.", tone: "alert" };

describe("ArcReportRoute", () => {
  it.each(["abc", "1.5"])("sends /arc/%s home with a sentence and no request", (id) => {
    const loadReport = vi.fn();
    const { saySentence, locations } = open(`/arc/${id}`, { loadReport });
    expect(saySentence).toHaveBeenCalledWith(NOT_HERE);
    expect(locations.at(-1)).toBe("/");
    expect(loadReport).not.toHaveBeenCalled();
  });

  it("shows a cached report at once", () => {
    const loadReport = vi.fn();
    open("/arc/4", { reportFor: (id) => (id === 4 ? fullReport(4) : null), loadReport });
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Your images are getting quieter.");
    expect(loadReport).not.toHaveBeenCalled();
  });

  it("loads a report it does not have, then shows it", async () => {
    let answer!: (report: FullArcReport) => void;
    const loadReport = vi.fn(() => new Promise<FullArcReport>((resolve) => (answer = resolve)));
    open("/arc/8", { loadReport });
    expect(loadReport).toHaveBeenCalledWith(8);
    expect(screen.queryByRole("heading", { level: 1 })).toBeNull();
    await act(async () => answer(fullReport(8)));
    expect(screen.getByRole("heading", { level: 1 })).toBeTruthy();
  });

  it("sends the writer home when the service does not have the report", async () => {
    let refuse!: (error: unknown) => void;
    const loadReport = vi.fn(() => new Promise<FullArcReport>((_resolve, reject) => (refuse = reject)));
    const { saySentence, locations } = open("/arc/8", { loadReport });
    await act(async () => refuse(new DeskApiError("not_found")));
    expect(saySentence).toHaveBeenCalledWith(NOT_HERE);
    expect(locations.at(-1)).toBe("/");
  });

  it("ignores a load that ends after the writer left", async () => {
    let refuse!: (error: unknown) => void;
    const loadReport = vi.fn(() => new Promise<FullArcReport>((_resolve, reject) => (refuse = reject)));
    const { saySentence } = open("/arc/8", { loadReport });
    fireEvent.click(screen.getByRole("button", { name: "leave" }));
    await act(async () => refuse(new DeskApiError("not_found")));
    expect(saySentence).not.toHaveBeenCalled();
  });

  it("goes back to the library from the report", () => {
    const { locations } = open("/arc/4", { reportFor: () => fullReport(4) });
    const backs = screen.getAllByRole("button", { name: "← Your reports" });
    expect(backs).toHaveLength(2);
    fireEvent.click(backs[1] as HTMLElement);
    expect(locations.at(-1)).toBe("/");
  });

  it("has the shell's status line under it", () => {
    open("/arc/4", { reportFor: () => fullReport(4) });
    expect(document.querySelector(".arc-report-page > .status-line")).not.toBeNull();
  });
});
