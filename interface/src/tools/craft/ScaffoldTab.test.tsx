// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { FormCheck, Scaffold } from "../../contract";
import type { CraftAnalysisState } from "../../editor/analysis";
import type { LocalDocument } from "../../writing-core";
import { textToDoc } from "../../contract";
import { localDoc } from "../../writing-core/testing/fixtures";
import { ScaffoldTab } from "./ScaffoldTab";
import { FakeDesk } from "./testing/fakeDesk";
import { makeWorld } from "./testing/world";

afterEach(cleanup);

const villanelle: Scaffold = {
  slug: "villanelle",
  name: "Villanelle",
  blurb: "Nineteen lines on two rhymes.",
  lineTemplate: [],
  refrains: [
    { sourceLine: 1, repeatAt: [6] },
    { sourceLine: 3, repeatAt: [9] },
  ],
  rotation: null,
};
const ghazal: Scaffold = { ...villanelle, slug: "ghazal", name: "Ghazal", blurb: "Couplets.", refrains: [{ sourceLine: 1, repeatAt: [2] }] };
const analysis = { lines: [], meterSummary: "iambic pentameter", rhymeScheme: "ABA" };

function show(craft: Partial<CraftAnalysisState>, doc: Partial<LocalDocument> = {}, online = true, capability: "available" | "unknown" = "available") {
  const setForm = vi.fn(async () => undefined);
  const insertAtCaret = vi.fn(() => true);
  const world = makeWorld({
    desk: new FakeDesk(),
    capabilities: { craft: capability },
    craft: { setForm, insertAtCaret, scaffolds: [villanelle, ghazal], desk: { editable: true, hasCells: true }, ...craft },
  });
  render(<ScaffoldTab doc={localDoc(doc)} online={online} />, { wrapper: world.Wrapper });
  return { setForm, insertAtCaret };
}

/// The words the editor shows (stored on this device) ahead of the last text the service has.
const onScreen = (text: string): Partial<LocalDocument> => ({ contentJson: textToDoc(text), body: "an older synced line" });

describe("ScaffoldTab", () => {
  it("tells a story it has no form, and nothing else", () => {
    const { container } = render(<ScaffoldTab doc={localDoc({ kind: "story" })} online />, {
      wrapper: makeWorld({ desk: new FakeDesk() }).Wrapper,
    });
    expect(container.textContent).toBe("The scaffold reads poems — a story has no form to hold.");
  });

  it("offers free verse by default and sets a chosen form", () => {
    const { setForm } = show({ analysis });
    expect(screen.getByText(/^Pick a form and the desk holds the frame for you/)).toBeTruthy();
    expect(screen.getByText("iambic pentameter · ABA")).toBeTruthy();
    const picker = screen.getByLabelText("Poem form") as HTMLSelectElement;
    expect(Array.from(picker.options).map((o) => o.text)).toEqual(["No form — free verse", "Villanelle", "Ghazal"]);
    fireEvent.change(picker, { target: { value: "ghazal" } });
    fireEvent.change(picker, { target: { value: "" } });
    expect(setForm.mock.calls).toEqual([["ghazal"], [null]]);
  });

  it.each<[string, Partial<CraftAnalysisState>, boolean, "available" | "unknown"]>([
    ["a form change is pending", { formPending: true }, true, "available"],
    ["the scaffolds are unknown", { scaffolds: null }, true, "available"],
    ["offline", {}, false, "available"],
    ["the capability is unknown", {}, true, "unknown"],
  ])("disables the picker while %s", (_name, craft, online, capability) => {
    show(craft, {}, online, capability);
    expect((screen.getByLabelText("Poem form") as HTMLSelectElement).disabled).toBe(true);
  });

  it("lists a chosen form it does not know as its own entry, and shows the form error", () => {
    show({ formSlug: "sestina", formError: "The form could not be set." });
    const picker = screen.getByLabelText("Poem form") as HTMLSelectElement;
    expect(Array.from(picker.options).map((o) => o.value)).toEqual(["", "sestina", "villanelle", "ghazal"]);
    expect(picker.value).toBe("sestina");
    expect(screen.getByRole("alert").textContent).toBe("The form could not be set.");
    expect(screen.queryByRole("heading")).toBeNull();
  });

  it("inserts a villanelle refrain from the written lines, and asks for a line not yet written", () => {
    const { insertAtCaret } = show({ formSlug: "villanelle" }, onScreen("Do not go gentle\n\n\nOld age should burn"));
    expect(screen.getByRole("heading", { name: "Villanelle" })).toBeTruthy();
    expect(screen.getByText("Nineteen lines on two rhymes.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Insert refrain (line 1)" }));
    expect(insertAtCaret).toHaveBeenCalledWith("Do not go gentle");
    expect((screen.getByRole("button", { name: "Insert refrain (line 3)" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Write line 3 first — it becomes this refrain.")).toBeTruthy();
    expect(screen.getByText("Inserts at the caret — never automatic.")).toBeTruthy();
  });

  it("offers the ghazal's radif", () => {
    const { insertAtCaret } = show(
      { formSlug: "ghazal" },
      onScreen("We walked down by the river, my friend\nShe sang of the river, my friend"),
    );
    fireEvent.click(screen.getByRole("button", { name: "Insert radif “the river my friend”" }));
    expect(insertAtCaret).toHaveBeenCalledWith("the river my friend");
  });

  it.each<[string, Partial<CraftAnalysisState>, Partial<LocalDocument>, boolean]>([
    ["the desk is not editable", { desk: { editable: false, hasCells: false } }, {}, true],
    ["offline", {}, {}, false],
  ])("disables the refrain buttons when %s", (_name, craft, doc, online) => {
    show({ formSlug: "villanelle", ...craft }, { ...onScreen("one\ntwo\nthree"), ...doc }, online);
    expect((screen.getByRole("button", { name: "Insert refrain (line 1)" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("says why before anything else: not on the service, offline", () => {
    show({}, { id: null, serverRev: null });
    expect(screen.getByText("Save to Lumeno first")).toBeTruthy();
  });

  it("grades the draft in the checklist", () => {
    const checks: FormCheck[] = [
      { rule: "lines", label: "Nineteen lines", passed: true, observed: 19 },
      { rule: "rhyme", label: "Two rhymes", passed: "approx", note: "Line 7 slants." },
      { rule: "refrain", label: "Refrains return", passed: false },
    ];
    show({ formSlug: "villanelle", analysis, checks });
    const list = screen.getByRole("region", { name: "Checklist" });
    const rows = within(list).getAllByRole("listitem");
    expect(rows.map((row) => row.getAttribute("data-state"))).toEqual(["ok", "warn", "error"]);
    expect(rows.map((row) => row.textContent)).toEqual([
      "Nineteen lines — met19",
      "Two rhymes — closeLine 7 slants.",
      "Refrains return — not yet",
    ]);
  });

  it("shows a busy checklist while checks are missing, and hides it when the analysis came back without", () => {
    show({ formSlug: "villanelle", analysing: true, analysis });
    expect(screen.getByText("Checking the draft against the form…")).toBeTruthy();
    cleanup();
    show({ formSlug: "villanelle", analysis, checks: null });
    expect(screen.queryByRole("region", { name: "Checklist" })).toBeNull();
  });
});
