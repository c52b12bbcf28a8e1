// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { CapabilityState } from "../../session";
import { DeskApiError } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { localDoc } from "../../writing-core/testing/fixtures";
import { FakeDesk } from "../craft/testing/fakeDesk";
import { makeWorld } from "../craft/testing/world";
import { SharePanel } from "./SharePanel";
import { AT, shareLink, shareNote } from "./testing/fixtures";

const settle = () => act(async () => undefined);
const LINK_URL = "https://lumeno.example/s/tok-abc";

let writeText: ReturnType<typeof vi.fn>;
beforeEach(() => {
  writeText = vi.fn(async () => undefined);
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
});
afterEach(cleanup);

function setUp(options: { doc?: Partial<LocalDocument>; caps?: Record<string, CapabilityState>; online?: boolean } = {}) {
  const desk = new FakeDesk();
  const handOver = vi.fn(async () => undefined);
  const world = makeWorld({ desk, handOver, capabilities: options.caps });
  const panel = (doc: Partial<LocalDocument> = options.doc ?? {}) => <SharePanel doc={localDoc(doc)} online={options.online ?? true} />;
  const view = render(panel(), { wrapper: world.Wrapper });
  return { desk, handOver, panel, rerender: view.rerender };
}

/// Answers the opening list with these links and, in order, the comment lists asked for.
async function answerLoad(desk: FakeDesk, links = [shareLink()], comments: unknown[][] = []) {
  desk.reply("listShareLinks", { links, summary: "" });
  await settle();
  for (const list of comments) desk.reply("listShareComments", { comments: list });
  await settle();
}

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("SharePanel loading", () => {
  it("tells a draft not yet on the service, with a disabled create button and no reason", async () => {
    const { desk } = setUp({ doc: { id: null, serverRev: null } });
    await settle();
    expect(screen.getByText("This piece hasn't reached Lumeno yet.")).toBeTruthy();
    expect(button("Create a share link").disabled).toBe(true);
    expect(screen.queryByText("Needs a connection")).toBeNull();
    expect(desk.trace).toEqual([]);
  });

  it("asks for comments only where there may be some, and skips a list that fails", async () => {
    const { desk } = setUp();
    expect(desk.trace).toEqual(["listShareLinks:7"]);
    desk.reply("listShareLinks", {
      links: [
        shareLink({ id: 40, totalCommentCount: 0 }),
        shareLink({ id: 41, commentCount: 2 }),
        shareLink({ id: 42, totalCommentCount: 5, commentCount: 3, revokedAt: AT }),
      ],
      summary: "Two links are live.",
    });
    await settle();
    expect(desk.trace.slice(1)).toEqual(["listShareComments:7,41", "listShareComments:7,42"]);
    desk.reply("listShareComments", {
      comments: [shareNote({ id: 2, shareLinkId: 41, createdAt: "2026-03-05T00:00:00Z" }), shareNote({ id: 1, shareLinkId: 41 })],
    });
    desk.fail("listShareComments", new DeskApiError("server_error", { status: 500 }));
    await settle();

    expect(screen.getByRole("region", { name: "2 live links" })).toBeTruthy();
    expect(screen.getByText("Two links are live.")).toBeTruthy();
    expect(screen.getByText("0 opens · 0 kudos · 3 notes on the page")).toBeTruthy();
    const notes = screen.getByRole("region", { name: "2 notes from readers" });
    expect(within(notes).getAllByRole("listitem").map((row) => row.querySelector(".share-note__foot")?.textContent?.split(" · ")[0])).toEqual(["Ada", "Ada"]);
    expect(within(notes).getAllByRole("listitem")[0]?.textContent).toContain("Mar 4, 2026");
  });

  it("names a list of revoked links, and says a failed load", async () => {
    const first = setUp();
    await answerLoad(first.desk, [shareLink({ revokedAt: AT, totalCommentCount: 0 })]);
    expect(screen.getByRole("region", { name: "Revoked links" })).toBeTruthy();
    cleanup();
    const second = setUp();
    second.desk.fail("listShareLinks", new DeskApiError("network"));
    await settle();
    expect(screen.getByText("Couldn't load this piece's links just now.")).toBeTruthy();
  });
});

describe("SharePanel minting", () => {
  it("mints after the hand-over, shows the link once, copies it, and hides it for good", async () => {
    const { desk, handOver } = setUp();
    await answerLoad(desk, []);
    fireEvent.change(screen.getByLabelText("Expires"), { target: { value: "30" } });
    fireEvent.click(screen.getByLabelText("Give kudos"));
    fireEvent.click(button("Create a share link"));
    await settle();
    expect(handOver).toHaveBeenCalledTimes(1);
    expect(desk.trace.at(-1)).toBe('createShareLink:7,{"allowComments":true,"allowKudos":false,"expiresInDays":30}');
    expect(button(/Minting the link…/).disabled).toBe(true);
    expect(screen.getAllByRole("status")[0]?.textContent).toBe("Working…");

    desk.reply("createShareLink", { token: "tok-abc", url: LINK_URL, link: shareLink({ id: 44 }) });
    await settle();
    expect(desk.open).toEqual(["listShareLinks"]);
    const reveal = screen.getByRole("region", { name: "Copy this now" });
    expect((within(reveal).getByLabelText("Share link") as HTMLTextAreaElement).value).toBe(LINK_URL);
    expect(screen.queryByRole("region", { name: "Create a share link" })).toBeNull();

    fireEvent.click(button("Copy link"));
    await settle();
    expect(writeText).toHaveBeenCalledWith(LINK_URL);
    expect(button("Copied")).toBeTruthy();
    expect(screen.getAllByRole("status")[0]?.textContent).toBe("Copied");

    fireEvent.click(button("I have it — hide the link"));
    expect(screen.queryByRole("region", { name: "Copy this now" })).toBeNull();
    expect(screen.queryByText(LINK_URL)).toBeNull();
    expect(screen.getByRole("region", { name: "Create a share link" })).toBeTruthy();
  });

  it("keeps the reveal when the panel goes and comes back, until that link is revoked", async () => {
    const { desk, panel, rerender } = setUp();
    await answerLoad(desk, []);
    fireEvent.click(button("Create a share link"));
    await settle();
    desk.reply("createShareLink", { token: "tok-abc", url: LINK_URL, link: shareLink({ id: 44 }) });
    await settle();
    await answerLoad(desk, [shareLink({ id: 44, totalCommentCount: 0 })]);

    rerender(<p>workshop</p>);
    rerender(panel());
    await answerLoad(desk, [shareLink({ id: 44, totalCommentCount: 0 })]);
    expect(screen.getByRole("region", { name: "Copy this now" })).toBeTruthy();

    fireEvent.click(button("Revoke link reference 44"));
    fireEvent.click(button("Yes, revoke"));
    await settle();
    desk.reply("revokeShareLink", { revoked: true });
    await settle();
    expect(screen.queryByRole("region", { name: "Copy this now" })).toBeNull();
    expect(desk.open).toEqual(["listShareLinks"]);
  });

  it("says a failed mint and keeps the form as it was", async () => {
    const { desk } = setUp();
    await answerLoad(desk, []);
    fireEvent.click(screen.getByLabelText("Leave notes on a stanza"));
    fireEvent.click(button("Create a share link"));
    await settle();
    desk.fail("createShareLink", new DeskApiError("empty_draft", { status: 422 }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("There is nothing written yet — write a line first and the link will have a page.");
    expect((screen.getByLabelText("Leave notes on a stanza") as HTMLInputElement).checked).toBe(false);
    expect(button("Create a share link").disabled).toBe(false);
  });

  it("sends nothing when the hand-over fails", async () => {
    const desk = new FakeDesk();
    const world = makeWorld({ desk, handOver: async () => Promise.reject(new Error("hand_over_failed:not_saved")) });
    render(<SharePanel doc={localDoc()} online />, { wrapper: world.Wrapper });
    await answerLoad(desk, []);
    fireEvent.click(button("Create a share link"));
    await settle();
    expect(desk.trace.some((call) => call.startsWith("createShareLink"))).toBe(false);
    expect(screen.getByRole("alert").textContent).toBe("The link could not be minted. Nothing was published; try again.");
  });

  it.each<[string, Record<string, CapabilityState>, boolean, string]>([
    ["without the capability", { share: "absent" }, true, "Soon"],
    ["offline", {}, false, "Needs a connection"],
  ])("blocks minting %s and says why", async (_name, caps, online, reason) => {
    const { desk } = setUp({ caps, online });
    await answerLoad(desk, []);
    expect(button("Create a share link").disabled).toBe(true);
    expect(screen.getByText(reason)).toBeTruthy();
  });
});

describe("SharePanel revoking", () => {
  it("asks, keeps, and on a failure stays open with the sentence", async () => {
    const { desk } = setUp();
    await answerLoad(desk, [shareLink({ id: 40, totalCommentCount: 0 })]);
    fireEvent.click(button("Revoke link reference 40"));
    const group = screen.getByRole("group", { name: "Revoke link reference 40" });
    expect(document.activeElement).toBe(group);
    fireEvent.click(button("Keep it live"));
    expect(document.activeElement).toBe(button("Revoke link reference 40"));

    fireEvent.click(button("Revoke link reference 40"));
    fireEvent.click(button("Yes, revoke"));
    expect(button("Revoking…").disabled).toBe(true);
    expect(button("Keep it live").disabled).toBe(true);
    desk.fail("revokeShareLink", new DeskApiError("server_error", { status: 500 }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("The link could not be taken down. It is still live; try again.");
    expect(button("Yes, revoke").disabled).toBe(false);
  });
});

describe("SharePanel notes", () => {
  async function withNotes(caps: Record<string, CapabilityState> = {}, notes = [shareNote({ id: 1 }), shareNote({ id: 2, authorName: "Bo" })]) {
    const ctx = setUp({ caps });
    await answerLoad(ctx.desk, [shareLink({ id: 40, commentCount: notes.length })], [notes]);
    return ctx;
  }
  const noteRow = (author: string) => screen.getAllByRole("listitem").find((row) => row.textContent?.includes(`${author} ·`)) as HTMLElement;

  it("hides a note, one note action at a time, and says a failure on that note", async () => {
    const { desk } = await withNotes();
    fireEvent.click(within(noteRow("Ada")).getByRole("button", { name: "Hide" }));
    expect(desk.trace.at(-1)).toBe('moderateComment:7,40,1,{"hidden":true}');
    expect((within(noteRow("Ada")).getByRole("button", { name: "Hide" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(noteRow("Bo")).getByRole("button", { name: "Hide" }));
    expect(desk.open).toEqual(["moderateComment"]);

    desk.reply("moderateComment", { comment: shareNote({ id: 1, hidden: true }) });
    await settle();
    expect(noteRow("Ada").textContent).toContain("hidden from the page");
    expect(noteRow("Ada").className).toContain("share-note--muted");

    fireEvent.click(within(noteRow("Ada")).getByRole("button", { name: "Show again" }));
    desk.fail("moderateComment", new DeskApiError("network"));
    await settle();
    expect(within(noteRow("Ada")).getByRole("alert").textContent).toBe("That note could not be changed. Nothing moved; try again.");
    expect((within(noteRow("Ada")).getByRole("button", { name: "Show again" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("reports a note with a reason and announces it", async () => {
    const { desk } = await withNotes();
    fireEvent.click(within(noteRow("Ada")).getByRole("button", { name: "Report" }));
    const question = screen.getByRole("group", { name: "Report this note to Lumeno? It leaves the page while we look." });
    expect(document.activeElement).toBe(question);
    fireEvent.click(within(question).getByLabelText("Spam"));
    fireEvent.click(within(question).getByRole("button", { name: "Report it" }));
    expect(desk.trace.at(-1)).toBe('reportShareComment:7,40,1,{"reason":"spam"}');
    expect((within(question).getByRole("button", { name: "Reporting…" }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(question).getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(true);

    desk.reply("reportShareComment", { comment: shareNote({ id: 1, reportedAt: AT }) });
    await settle();
    expect(screen.queryByRole("group", { name: /Report this note/ })).toBeNull();
    expect(noteRow("Ada").textContent).toContain("Reported — Lumeno will look at it within a day");
    expect(within(noteRow("Ada")).queryByRole("button", { name: "Report" })).toBeNull();
    expect(document.activeElement).toBe(within(noteRow("Ada")).getByRole("button", { name: "Hide" }));
    expect(screen.getAllByRole("status")[1]?.textContent).toBe("Reported — Lumeno will look at it within a day");
  });

  it("closes the report question with Escape or Cancel, sending nothing", async () => {
    const { desk } = await withNotes();
    fireEvent.click(within(noteRow("Ada")).getByRole("button", { name: "Report" }));
    fireEvent.keyDown(screen.getByRole("group", { name: /Report this note/ }), { key: "Escape" });
    expect(screen.queryByRole("group", { name: /Report this note/ })).toBeNull();
    fireEvent.click(within(noteRow("Ada")).getByRole("button", { name: "Report" }));
    fireEvent.click(button("Cancel"));
    expect(screen.queryByRole("group", { name: /Report this note/ })).toBeNull();
    expect(document.activeElement).toBe(within(noteRow("Ada")).getByRole("button", { name: "Report" }));
    expect(desk.trace.filter((call) => call.startsWith("report"))).toEqual([]);
  });

  it.each<[CapabilityState, boolean]>([
    ["unknown", true],
    ["absent", false],
  ])("with share_reports %s, Report and Block show disabled (or not at all)", async (state, shown) => {
    await withNotes({ share_reports: state });
    const row = noteRow("Ada");
    const report = within(row).queryByRole("button", { name: "Report" }) as HTMLButtonElement | null;
    const block = within(row).queryByRole("button", { name: "Block this reader" }) as HTMLButtonElement | null;
    expect(report !== null).toBe(shown);
    expect(block !== null).toBe(shown);
    if (shown) expect([report?.disabled, block?.disabled]).toEqual([true, true]);
  });

  it("blocks a reader and takes the service's list for every note of that link", async () => {
    const { desk } = await withNotes();
    fireEvent.click(within(noteRow("Bo")).getByRole("button", { name: "Block this reader" }));
    expect(desk.trace.at(-1)).toBe('blockShareComment:7,40,2,{"blocked":true}');
    desk.reply("blockShareComment", {
      comments: [shareNote({ id: 2, authorName: "Bo", blocked: true }), shareNote({ id: 3, authorName: "Cy", createdAt: "2026-01-01T00:00:00Z", blocked: true })],
    });
    await settle();
    const notes = screen.getByRole("region", { name: "2 notes from readers" });
    expect(within(notes).getAllByRole("listitem").map((row) => row.querySelector(".share-note__foot")?.textContent?.split(" · ")[0])).toEqual(["Cy", "Bo"]);
    expect(within(noteRow("Bo")).getByRole("button", { name: "Unblock" })).toBeTruthy();
    expect(noteRow("Bo").textContent).toContain("Reader blocked on this link");
    expect(screen.getAllByRole("status")[1]?.textContent).toBe("Reader blocked on this link");
  });

  it("drops a reply for a draft the panel has left", async () => {
    const { desk, rerender, panel } = await withNotes();
    fireEvent.click(within(noteRow("Ada")).getByRole("button", { name: "Hide" }));
    rerender(panel({ id: 8, localId: "local-0002" }));
    await settle();
    desk.reply("moderateComment", { comment: shareNote({ id: 1, hidden: true }) });
    await settle();
    expect(desk.open).toEqual(["listShareLinks"]);
    await answerLoad(desk, [shareLink({ id: 50, commentCount: 1 })], [[shareNote({ id: 9, shareLinkId: 50, authorName: "Di" })]]);
    expect(screen.queryByText(/hidden from the page/)).toBeNull();
    expect((within(noteRow("Di")).getByRole("button", { name: "Hide" }) as HTMLButtonElement).disabled).toBe(false);
  });
});
