// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { textToDoc, type WorkshopMessage } from "../../contract";
import { DeskApiError, type TelemetryEvent } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { localDoc } from "../../writing-core/testing/fixtures";
import { ScriptedChat } from "./testing/streams";
import { worldOf, type WorldOptions } from "./testing/world";
import { WorkshopTab, type HeaderAction } from "./WorkshopTab";

const AT = "2026-03-04T12:00:00Z";
const msg = (id: number, role: "user" | "assistant", content: string, draftRev = 3): WorkshopMessage => ({ id, role, content, draftRev, createdAt: AT });
const settle = () => act(async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
});

let chat: ScriptedChat;
let stored: WorkshopMessage[];
let records: TelemetryEvent[];
let header: HeaderAction | null;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"], now: Date.UTC(2026, 2, 4, 12) });
  chat = new ScriptedChat();
  stored = [];
  records = [];
  header = null;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount(doc: LocalDocument = localDoc(), options: WorldOptions & { online?: boolean; hidden?: boolean } = {}) {
  const loadTranscript = vi.fn(async () => [...stored]);
  const World = worldOf({ ...options, tools: { chat, loadTranscript, ...options.tools } });
  const tree = (d: LocalDocument, pulledAt: string | null, hidden: boolean) => (
    <World>
      <WorkshopTab
        doc={d}
        online={options.online ?? true}
        hidden={hidden}
        onHeaderAction={(action) => (header = action)}
        pulledAt={pulledAt}
        record={(event) => records.push(event)}
      />
    </World>
  );
  const view = render(tree(doc, null, options.hidden ?? false));
  return {
    loadTranscript,
    show: (d: LocalDocument, pulledAt: string | null = null, hidden = options.hidden ?? false) => view.rerender(tree(d, pulledAt, hidden)),
  };
}

/// Gives the transcript a scroll box of the given size; jsdom lays nothing out.
function scrollBox(scrollHeight: number, clientHeight: number) {
  const el = document.querySelector(".workshop__transcript") as HTMLElement;
  let top = 0;
  Object.defineProperty(el, "scrollHeight", { value: scrollHeight, configurable: true });
  Object.defineProperty(el, "clientHeight", { value: clientHeight, configurable: true });
  Object.defineProperty(el, "scrollTop", { get: () => top, set: (v: number) => (top = v), configurable: true });
  return el;
}

const box = () => screen.getByLabelText("Ask the Workshop about this draft") as HTMLTextAreaElement;
const type = (text: string) => fireEvent.change(box(), { target: { value: text } });

describe("WorkshopTab", () => {
  it("shows the empty lead, then sends on Ctrl+Enter and streams the reply into a finished turn", async () => {
    mount();
    await settle();
    expect(screen.getByText(/Talk through the piece with the Workshop/)).toBeTruthy();
    type("Is the turn earned?");
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(chat.sent).toEqual([]);
    fireEvent.keyDown(box(), { key: "Enter", ctrlKey: true, isComposing: true });
    expect(chat.sent).toEqual([]);
    fireEvent.keyDown(box(), { key: "Enter", ctrlKey: true });
    expect(chat.sent).toEqual(["Is the turn earned?"]);
    expect(screen.getByText("Reading…")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Stop" })).toBeTruthy();
    await act(async () => chat.delta("It is **earned**"));
    await settle();
    expect(screen.getByText("It is **earned**")).toBeTruthy();
    stored = [msg(1, "user", "Is the turn earned?"), msg(2, "assistant", "It is **earned**.")];
    await act(async () => chat.done("It is **earned**."));
    await settle();
    expect(screen.getByText("earned", { selector: "strong" })).toBeTruthy();
    expect(records).toMatchObject([{ event: "tool_run", toolKey: "workshop", outcome: "ok", cached: false }]);
    expect(header?.label).toBe("Clear conversation");
  });

  it("Escape stops showing the reply; the full reply appears when it completes", async () => {
    mount();
    await settle();
    type("hi");
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    await act(async () => chat.delta("Half"));
    await settle();
    fireEvent.keyDown(box(), { key: "Escape" });
    expect(screen.getByText("Stopped. The full reply will appear here when it's ready.")).toBeTruthy();
    // A stopped reply never holds the writer's next message.
    type("next");
    expect(screen.getByRole("button", { name: "Send" })).toHaveProperty("disabled", false);
    stored = [msg(1, "user", "hi"), msg(2, "assistant", "Half and whole.")];
    await act(async () => chat.done("Half and whole."));
    await settle();
    expect(screen.getByText("Half and whole.")).toBeTruthy();
  });

  it("a 409 refusal restores the message into the empty composer with its notice", async () => {
    const { ChatStreamRefused } = await import("./workshopStream");
    mount();
    await settle();
    type("hi");
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    await act(async () => chat.fail(new ChatStreamRefused({ kind: "notice", message: "One reply at a time. Wait for this one to finish." })));
    await settle();
    expect(screen.getByRole("alert").textContent).toContain("One reply at a time. Wait for this one to finish.");
    expect(box().value).toBe("hi");
    expect(records[0]?.event === "tool_run" && records[0].outcome).toBe("refused");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a dropped reply shows the dropped status, then the stored reply once a scheduled reload finds it", async () => {
    const { loadTranscript } = mount();
    await settle();
    type("hi");
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    await act(async () => {
      chat.delta("Par");
      chat.fail(new Error("reset"));
    });
    await settle();
    expect(screen.getByText(/The connection dropped/)).toBeTruthy();
    stored = [msg(1, "user", "hi"), msg(2, "assistant", "Partly, yes.")];
    await act(async () => vi.advanceTimersByTime(2_000));
    await settle();
    expect(screen.getByText("Partly, yes.")).toBeTruthy();
    expect(screen.queryByText(/The connection dropped/)).toBeNull();
    expect(loadTranscript).toHaveBeenCalledTimes(3);
  });

  it("counts from 1,600 characters and refuses more than 2,000", async () => {
    mount();
    await settle();
    type("x".repeat(1_599));
    expect(document.querySelector(".composer__counter")).toBeNull();
    type("x".repeat(2_001));
    const counter = document.querySelector(".composer__counter")!;
    expect(counter.textContent).toBe("2,001/2,000");
    expect(counter.classList.contains("composer__counter--over")).toBe(true);
    expect((screen.getByRole("button", { name: "Send" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("offline the composer says Needs a connection and does not send", async () => {
    mount(localDoc(), { online: false });
    await settle();
    type("hi");
    expect(screen.getByText("Needs a connection")).toBeTruthy();
    fireEvent.keyDown(box(), { key: "Enter", metaKey: true });
    expect(chat.sent).toEqual([]);
  });

  it.each([
    ["a poem of 10,001 characters", localDoc({ contentJson: textToDoc("x".repeat(10_001)) }), "Workshop reads the first 10,000 characters of this poem."],
    ["a story in a book", localDoc({ kind: "story", projectId: 4, contentJson: textToDoc("x".repeat(10_001), "story") }), "Workshop reads the first 10,000 characters of this chapter."],
    ["a poem of 10,000 characters", localDoc({ contentJson: textToDoc("x".repeat(10_000)) }), null],
  ])("%s: reads-first line", async (_name, doc, line) => {
    mount(doc);
    await settle();
    expect(document.querySelector(".workshop__reads-first")?.textContent ?? null).toBe(line);
  });

  it("marks a stored reply about an older revision", async () => {
    stored = [msg(1, "user", "a"), msg(2, "assistant", "b", 2)];
    mount(localDoc({ serverRev: 3 }));
    await settle();
    expect(screen.getByText("About an earlier version of this draft.")).toBeTruthy();
  });

  it("clearing while a reply is still being written shows the in-flight sentence", async () => {
    stored = [msg(1, "user", "a"), msg(2, "assistant", "b")];
    const clearTranscript = vi.fn(async () => {
      throw new DeskApiError("in_flight", { status: 409 });
    });
    mount(localDoc(), { tools: { clearTranscript } });
    await settle();
    act(() => header!.run());
    expect(screen.getByText("Clear this conversation?")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Yes, clear" }));
    await settle();
    expect(clearTranscript).toHaveBeenCalledWith(7);
    expect(screen.queryByText("Clear this conversation?")).toBeNull();
    expect(screen.getByRole("alert").textContent).toContain("A reply is still being written. Clear the conversation once it has arrived.");
  });

  it("a confirmed clear empties the conversation and withdraws the header action", async () => {
    stored = [msg(1, "user", "a"), msg(2, "assistant", "b")];
    mount(localDoc(), { tools: { clearTranscript: async () => undefined } });
    await settle();
    act(() => header!.run());
    fireEvent.click(screen.getByRole("button", { name: "Yes, clear" }));
    await settle();
    expect(screen.getByText(/Talk through the piece/)).toBeTruthy();
    expect(header).toBeNull();
  });

  it("follows the bottom until the writer scrolls up, then offers the newest-reply pill", async () => {
    stored = [msg(1, "user", "a"), msg(2, "assistant", "b")];
    mount();
    await settle();
    const el = scrollBox(1_000, 300);
    el.scrollTop = 676;
    fireEvent.scroll(el);
    expect(screen.queryByRole("button", { name: "Jump to the newest reply" })).toBeNull();
    el.scrollTop = 675;
    fireEvent.scroll(el);
    fireEvent.click(screen.getByRole("button", { name: "Jump to the newest reply" }));
    expect(el.scrollTop).toBe(1_000);
    expect(screen.queryByRole("button", { name: "Jump to the newest reply" })).toBeNull();
  });

  it("looks for an awaited reply again when shown and after every pull", async () => {
    const view = mount();
    await settle();
    type("hi");
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    await act(async () => chat.end());
    await settle();
    const { loadTranscript } = view;
    const before = loadTranscript.mock.calls.length;
    view.show(localDoc(), "2026-03-04T12:01:00Z", true);
    await settle();
    expect(loadTranscript.mock.calls.length).toBe(before);
    view.show(localDoc(), "2026-03-04T12:01:00Z", false);
    await settle();
    view.show(localDoc(), "2026-03-04T12:02:00Z", false);
    await settle();
    expect(loadTranscript.mock.calls.length).toBe(before + 2);
  });

  it("switching drafts mid-reply shows the new draft empty and keeps the old reply out of it", async () => {
    const view = mount();
    await settle();
    type("hi");
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    await act(async () => chat.delta("for seven"));
    view.show(localDoc({ id: 8, localId: "local-0002" }));
    await settle();
    expect(screen.getByText(/Talk through the piece/)).toBeTruthy();
    await act(async () => chat.done("for seven"));
    await settle();
    expect(screen.queryByText("for seven")).toBeNull();
    expect(records).toHaveLength(1);
  });
});
