import { describe, expect, it } from "vitest";
import { localDoc } from "../writing-core/testing/fixtures";
import { bookPiecesText, bookRowLabel, piecesLabel, versionsLabel } from "./counts";
import { saveStateChipLabels, saveStateSentence } from "./saveState";
import { dayMonthTime, dayMonthYear, editTimeLabel, relativeTime } from "./timeLabels";
import { displayTitle, isDefaultTitle, titleFieldText } from "./titles";

describe("titles", () => {
  it.each([
    ["", true, "Untitled", ""],
    ["   ", true, "Untitled", ""],
    ["Untitled draft", true, "Untitled", ""],
    ["  Untitled draft  ", true, "Untitled", ""],
    ["Untitled drafts", false, "Untitled drafts", "Untitled drafts"],
    ["  Heron ", false, "Heron", "  Heron "],
  ])("%j: default %s, shown as %j, field %j", (title, isDefault, shown, field) => {
    expect(isDefaultTitle(title)).toBe(isDefault);
    expect(displayTitle({ title })).toBe(shown);
    expect(titleFieldText(title)).toBe(field);
  });
});

describe("relativeTime", () => {
  const now = Date.UTC(2026, 2, 10, 12, 0, 0);
  const ago = (ms: number) => new Date(now - ms).toISOString();
  it.each([
    [0, "just now"],
    [59_999, "just now"],
    [-3_600_000, "just now"],
    [60_000, "1 min ago"],
    [59 * 60_000 + 59_000, "59 min ago"],
    [60 * 60_000, "1 hour ago"],
    [90 * 60_000, "1 hour ago"],
    [2 * 3_600_000, "2 hours ago"],
    [24 * 3_600_000 - 1, "23 hours ago"],
    [47 * 3_600_000, "1 day ago"],
    [48 * 3_600_000, "2 days ago"],
    [1_500 * 86_400_000, "1,500 days ago"],
  ])("%d ms ago reads %j", (ms, text) => {
    expect(relativeTime(ago(ms), now)).toBe(text);
  });

  it("reads text that is not a timestamp as nothing", () => {
    expect(relativeTime("yesterday", now)).toBe("");
    expect(relativeTime("2026-02-30T10:00:00Z", now)).toBe("");
  });
});

describe("time labels", () => {
  const us = { locale: "en-US", timeZone: "America/New_York" };
  // 10 March 2026, 09:15 in New York.
  const now = Date.UTC(2026, 2, 10, 13, 15, 0);

  it.each([
    ["earlier today shows only the time", "2026-03-10T08:05:00-04:00", "8:05 AM"],
    ["just after local midnight is still today", "2026-03-10T04:30:00Z", "12:30 AM"],
    ["yesterday shows the month and day too", "2026-03-09T22:40:00-04:00", "Mar 9, 10:40 PM"],
    ["today in UTC but yesterday in New York", "2026-03-10T03:59:00Z", "Mar 9, 11:59 PM"],
  ])("editTimeLabel: %s", (_case, time, label) => {
    expect(editTimeLabel(time, now, us)).toBe(label);
  });

  it("follows the locale's order and hour form", () => {
    const gb = { locale: "en-GB", timeZone: "UTC" };
    expect(editTimeLabel("2026-03-10T13:05:00Z", now, gb)).toBe("13:05");
    expect(dayMonthTime("2026-03-02T09:07:00Z", gb)).toBe("2 Mar, 9:07");
    expect(dayMonthYear("2026-03-02T09:07:00Z", gb)).toBe("2 Mar 2026");
    expect(dayMonthYear("2026-03-02T09:07:00+10:00", gb)).toBe("1 Mar 2026");
  });

  it("reads text that is not a timestamp as nothing", () => {
    expect(editTimeLabel("", now, us)).toBe("");
    expect(dayMonthTime("2026-03-02", us)).toBe("");
    expect(dayMonthYear("2026-13-02T09:07:00Z", us)).toBe("");
  });
});

describe("counts", () => {
  it.each([
    [0, "0 pieces", "0 versions"],
    [1, "1 piece", "1 version"],
    [2, "2 pieces", "2 versions"],
    [12_345, "12,345 pieces", "12,345 versions"],
  ])("%d", (n, pieces, versions) => {
    expect(piecesLabel(n)).toBe(pieces);
    expect(versionsLabel(n)).toBe(versions);
  });

  it("names a book's kind and pieces", () => {
    expect(bookRowLabel("Salt", "story", 1)).toBe("Salt, Prose book, 1 piece");
    expect(bookRowLabel("Tides", "poem_collection", 3)).toBe("Tides, Poetry collection, 3 pieces");
    expect(bookPiecesText("story", 1)).toBe("1 chapter");
    expect(bookPiecesText("poem_collection", 1_000)).toBe("1,000 poems");
  });
});

describe("save state", () => {
  const gone = { serverGoneAt: "2026-03-01T10:00:00Z" };
  it.each([
    ["gone with unsent work", { ...gone, dirty: true, syncState: "pending" }, true, "Deleted forever from Lumeno — these words are only on this desk"],
    ["gone with nothing unsent", { ...gone }, true, "Deleted forever from Lumeno — this copy is only on this desk"],
    ["synced and set aside", { archivedAt: "2026-03-01T10:00:00Z" }, true, "Archived — saved to Lumeno"],
    ["synced", {}, false, "Saved to Lumeno"],
    ["pending online", { syncState: "pending", dirty: true }, true, "Saved here — sending to Lumeno"],
    ["pending offline", { syncState: "pending", dirty: true }, false, "Saved here — will send when you are online"],
    ["syncing", { syncState: "syncing" }, true, "Sending to Lumeno"],
    ["conflict", { syncState: "conflict" }, true, "This piece changed on another device"],
    ["error", { syncState: "error" }, true, "Saved here — Lumeno has not accepted it yet"],
  ] as const)("%s", (_case, over, online, sentence) => {
    expect(saveStateSentence(localDoc(over), online)).toBe(sentence);
  });

  it("labels every display state for the chip", () => {
    expect(saveStateChipLabels).toEqual({
      synced: "Synced",
      pending: "Unsent",
      syncing: "Syncing",
      conflict: "Two versions",
      error: "Not sent",
      gone_on_server: "Deleted forever",
    });
  });
});
