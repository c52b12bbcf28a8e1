/// The share panel's decisions: who may act, which note actions show, the state lines and
/// activity lines, and the sentences of each failure. Pure.

import type { ShareComment, ShareLink } from "../../contract";
import type { CapabilityState } from "../../session";
import { DeskApiError } from "../../session";
import { countedNoun, countText, dayMonthYear, type TimeFormat } from "../../screen-kit";

export const NEEDS_CONNECTION = "Needs a connection";
export const SOON = "Soon";

export type ShareGate = { canAct: boolean; reason: string | null };

/// Whether the panel may reach the service for this draft, and why not.
export function shareGate(hasServerId: boolean, share: CapabilityState, online: boolean): ShareGate {
  if (!hasServerId) return { canAct: false, reason: null };
  if (share === "absent") return { canAct: false, reason: SOON };
  if (!online || share === "unknown") return { canAct: false, reason: NEEDS_CONNECTION };
  return { canAct: true, reason: null };
}

export type NoteActions = {
  moderate: boolean;
  report: boolean;
  block: "block" | "unblock" | null;
  reportsReady: boolean;
};

const isSet = (value: string | null | undefined) => value !== null && value !== undefined;

/// The actions a note offers under the `share_reports` capability.
export function noteActions(note: ShareComment, shareReports: CapabilityState, reported: boolean): NoteActions {
  const removed = isSet(note.removedAt);
  const offered = shareReports !== "absent";
  return {
    moderate: !removed,
    report: offered && !removed && !isSet(note.keptAt) && !isSet(note.reportedAt) && !reported,
    block: offered ? (note.blocked === true ? "unblock" : "block") : null,
    reportsReady: shareReports === "available",
  };
}

export const REPORTED_JUST_NOW = "Reported — Lumeno will look at it within a day";
export const READER_BLOCKED = "Reader blocked on this link";
export const READER_UNBLOCKED = "Reader unblocked on this link";

/// The lines under a note that tell its state; `reportedHere` when reported in this panel.
export function noteStateLines(note: ShareComment, reportedHere: boolean): string[] {
  const lines: string[] = [];
  if (isSet(note.removedAt)) lines.push("Removed by Lumeno");
  else if (reportedHere) lines.push(REPORTED_JUST_NOW);
  else if (isSet(note.reportedAt)) lines.push("Reported");
  else if (isSet(note.keptAt)) lines.push("Kept after review");
  if (note.blocked === true) lines.push(READER_BLOCKED);
  return lines;
}

/// Whether a note shows in the muted hidden style.
export function noteMuted(note: ShareComment, reportedHere: boolean): boolean {
  return note.hidden || reportedHere || isSet(note.reportedAt) || isSet(note.removedAt) || note.blocked === true;
}

/// Dates in the panel: day, short month and year in the writer's locale; empty when unreadable.
export function shareDate(time: string, format: TimeFormat = {}): string {
  return dayMonthYear(time, format);
}

/// "12 opens · 3 kudos · 3 notes on the page · expires 4 Mar 2027".
export function linkActivityLine(link: ShareLink, format: TimeFormat = {}): string {
  const hasMore = link.totalCommentCount !== undefined && link.totalCommentCount > link.commentCount;
  const parts = [
    countedNoun(link.viewCount, "open"),
    `${countText(link.kudosCount)} kudos`,
    `${countedNoun(link.commentCount, "note")}${hasMore ? " on the page" : ""}`,
  ];
  const line = parts.join(" · ");
  return link.expiresAt === null ? line : `${line} · expires ${shareDate(link.expiresAt, format)}`;
}

/// Every note oldest first, `createdAt` compared as text.
export function sortNotes(notes: readonly ShareComment[]): ShareComment[] {
  return [...notes].sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
}

/// Whether the panel asks for a link's comments: unless the service said there are none.
export function wantsComments(link: ShareLink): boolean {
  return link.totalCommentCount === undefined || link.totalCommentCount > 0;
}

export const MINT_FAILED = "The link could not be minted. Nothing was published; try again.";

/// The sentence of a failed mint.
export function mintErrorSentence(error: unknown): string {
  if (!(error instanceof DeskApiError)) return MINT_FAILED;
  switch (error.code) {
    case "unauthorized":
      return "Your session ended. Sign in again and the link will mint fine.";
    case "not_found":
      return "That piece is no longer on your desk.";
    case "empty_draft":
      return "There is nothing written yet — write a line first and the link will have a page.";
    case "invalid_request":
      return "That expiry date is out of range. Pick something within the next year.";
    default:
      return MINT_FAILED;
  }
}

export const REVOKE_FAILED = "The link could not be taken down. It is still live; try again.";
export const NOTE_FAILED = "That note could not be changed. Nothing moved; try again.";
export const COPY_FAILED = "The clipboard could not be used — select the link above and copy it yourself.";

export type ExpiryChoice = { label: string; days: number | null };

export const EXPIRY_CHOICES: readonly ExpiryChoice[] = [
  { label: "No expiry", days: null },
  { label: "7 days", days: 7 },
  { label: "30 days", days: 30 },
  { label: "90 days", days: 90 },
  { label: "1 year", days: 365 },
];

export type ReportReason = "abuse" | "spam" | "other";

export const REPORT_REASONS: readonly { reason: ReportReason; label: string }[] = [
  { reason: "abuse", label: "Abuse" },
  { reason: "spam", label: "Spam" },
  { reason: "other", label: "Something else" },
];

/// "1 live link", "3 live links", or "Revoked links" when none is live.
export function linksHeading(links: readonly ShareLink[]): string {
  const live = links.filter((link) => link.revokedAt === null).length;
  return live === 0 ? "Revoked links" : countedNoun(live, "live link");
}

/// "1 note from readers", "4 notes from readers".
export function notesHeading(count: number): string {
  return `${countedNoun(count, "note")} from readers`;
}
