import { describe, expect, it } from "vitest";

import { DeskApiError } from "../../session";
import { linkActivityLine, linksHeading, mintErrorSentence, noteActions, noteMuted, noteStateLines, notesHeading, shareGate } from "./shareRules";
import { AT, shareLink, shareNote } from "./testing/fixtures";

const note = shareNote;

describe("shareGate", () => {
  it.each([
    [false, "available", true, { canAct: false, reason: null }],
    [true, "absent", true, { canAct: false, reason: "Soon" }],
    [true, "unknown", true, { canAct: false, reason: "Needs a connection" }],
    [true, "available", false, { canAct: false, reason: "Needs a connection" }],
    [true, "available", true, { canAct: true, reason: null }],
  ] as const)("server id %s, share %s, online %s", (hasId, share, online, gate) => {
    expect(shareGate(hasId, share, online)).toEqual(gate);
  });
});

describe("linkActivityLine", () => {
  const en = { locale: "en-GB", timeZone: "UTC" };
  it.each([
    [{}, "0 opens · 0 kudos · 0 notes"],
    [{ viewCount: 1, kudosCount: 1, commentCount: 1 }, "1 open · 1 kudos · 1 note"],
    [{ viewCount: 1204, commentCount: 3, totalCommentCount: 5 }, "1,204 opens · 0 kudos · 3 notes on the page"],
    [{ commentCount: 3, totalCommentCount: 3 }, "0 opens · 0 kudos · 3 notes"],
    [{ expiresAt: "2027-01-09T08:00:00Z" }, "0 opens · 0 kudos · 0 notes · expires 9 Jan 2027"],
  ])("%j reads %s", (over, line) => {
    expect(linkActivityLine(shareLink(over), en)).toBe(line);
  });
});

describe("notes", () => {
  it.each([
    ["plain", {}, false, []],
    ["reported here", {}, true, ["Reported — Lumeno will look at it within a day"]],
    ["reported before", { reportedAt: AT }, false, ["Reported"]],
    ["removed wins", { removedAt: AT, reportedAt: AT, keptAt: AT }, true, ["Removed by Lumeno"]],
    ["kept", { keptAt: AT }, false, ["Kept after review"]],
    ["blocked", { keptAt: AT, blocked: true }, false, ["Kept after review", "Reader blocked on this link"]],
  ] as const)("state lines: %s", (_name, over, here, lines) => {
    expect(noteStateLines(note(over), here)).toEqual(lines);
  });

  it.each([
    ["available", {}, false, { moderate: true, report: true, block: "block", reportsReady: true }],
    ["unknown", {}, false, { moderate: true, report: true, block: "block", reportsReady: false }],
    ["absent", {}, false, { moderate: true, report: false, block: null, reportsReady: false }],
    ["available", { blocked: true }, false, { moderate: true, report: true, block: "unblock", reportsReady: true }],
    ["available", { removedAt: AT }, false, { moderate: false, report: false, block: "block", reportsReady: true }],
    ["available", { keptAt: AT }, false, { moderate: true, report: false, block: "block", reportsReady: true }],
    ["available", {}, true, { moderate: true, report: false, block: "block", reportsReady: true }],
  ] as const)("actions with share_reports %s for %j (reported here %s)", (caps, over, here, actions) => {
    expect(noteActions(note(over), caps, here)).toEqual(actions);
  });

  it("mutes hidden, reported, removed and blocked notes", () => {
    expect([{}, { hidden: true }, { reportedAt: AT }, { removedAt: AT }, { blocked: true }].map((over) => noteMuted(note(over), false))).toEqual([
      false,
      true,
      true,
      true,
      true,
    ]);
  });
});

describe("headings and sentences", () => {
  it("counts live links, or names the revoked ones", () => {
    expect(linksHeading([shareLink()])).toBe("1 live link");
    expect(linksHeading([shareLink(), shareLink({ id: 2 }), shareLink({ id: 3, revokedAt: AT })])).toBe("2 live links");
    expect(linksHeading([shareLink({ revokedAt: AT })])).toBe("Revoked links");
    expect(notesHeading(1)).toBe("1 note from readers");
    expect(notesHeading(4)).toBe("4 notes from readers");
  });

  it.each([
    [new DeskApiError("unauthorized"), "Your session ended. Sign in again and the link will mint fine."],
    [new DeskApiError("not_found"), "That piece is no longer on your desk."],
    [new DeskApiError("empty_draft"), "There is nothing written yet — write a line first and the link will have a page."],
    [new DeskApiError("invalid_request"), "That expiry date is out of range. Pick something within the next year."],
    [new DeskApiError("server_error"), "The link could not be minted. Nothing was published; try again."],
    [new Error("hand_over_failed:not_saved"), "The link could not be minted. Nothing was published; try again."],
  ])("a mint failing with %s says so", (error, sentence) => {
    expect(mintErrorSentence(error)).toBe(sentence);
  });
});
