/// The words of the writer's arc: refusals, dates, citations, movements and counts. Pure: reads
/// no provider, route or clock.

import type { ArcCitation, ArcEligibility, ScoredCitation } from "../../contract";
import { parseTimestamp } from "../../contract";
import { DeskApiError } from "../../session/deskApiError";
import { calendarNoon } from "../progressWords";

export const REPORT_NOT_ON_DESK = "That report isn't on this desk.";
export const ARC_READY_ELSEWHERE = "Your writing arc is ready — open it from the Library.";
export const ASK_ANYWAY = "Ask anyway, or reload in a few minutes.";
export const METHOD_LINE =
  "It is instructed to quote your stored notes, and to name the date and title behind every pattern and every movement it reports. It is instructed never to re-score a result, or to write lines for you.";

const UNCLEAR_FAILURE =
  "That request didn't come back, so this desk can't say what happened. If a report was written it is in Your reports below.";

/// The service's refusals that say plainly what happened; any other failure may have written a
/// report all the same.
export const CLEAR_REFUSAL_CODES: readonly string[] = [
  "not_eligible",
  "rate_limited",
  "retry_later",
  "unauthorized",
  "not_found",
  "invalid_request",
];

/// The code of a service refusal, or null for any other failure.
export function arcErrorCode(error: unknown): string | null {
  return error instanceof DeskApiError ? error.code : null;
}

/// True when a failed request may still have written a report (a time-out, a lost connection).
export function isUnclearFailure(error: unknown): boolean {
  const code = arcErrorCode(error);
  return code === null || !CLEAR_REFUSAL_CODES.includes(code);
}

/// The sentence the region shows for a failed request.
export function arcRefusalSentence(error: unknown): string {
  switch (arcErrorCode(error)) {
    case "not_eligible":
      return "There aren't enough results on record yet for an arc. Run a few more pieces through the tools while you're signed in.";
    case "rate_limited":
      return (error as DeskApiError).reason === "run_limit"
        ? "You've hit the run limit for now — try again a little later."
        : "Give it a minute.";
    case "retry_later":
      return "Your results couldn't be prepared for an arc just now.";
    case "unauthorized":
      return "Sign in to ask for your arc.";
    case "not_found":
      return REPORT_NOT_ON_DESK;
    default:
      return UNCLEAR_FAILURE;
  }
}

/// The locale and time zone to write dates in; both default to the writer's own.
export interface DateFormat {
  readonly locale?: string;
  readonly timeZone?: string;
}

const DATE_PARTS: Intl.DateTimeFormatOptions = { day: "numeric", month: "short", year: "numeric" };

/// A service time or calendar day as day, short month and year; the empty text when it cannot be
/// read. A calendar day is written as its noon in UTC so that no time zone moves it.
export function shortDateLabel(text: string, format: DateFormat = {}): string {
  const noon = calendarNoon(text);
  if (noon !== null) return new Intl.DateTimeFormat(format.locale, { ...DATE_PARTS, timeZone: "UTC" }).format(noon);
  const at = parseTimestamp(text);
  if (at === null) return "";
  return new Intl.DateTimeFormat(format.locale, { ...DATE_PARTS, timeZone: format.timeZone }).format(at);
}

/// "1 result", "9 results": counts of results are plain decimal integers.
export function resultsLabel(n: number): string {
  return `${n} ${n === 1 ? "result" : "results"}`;
}

/// A citation as one plain line: date, title and tool, and whether the piece is still on file.
export function citationText(citation: ArcCitation, format: DateFormat = {}): string {
  const date = shortDateLabel(citation.date, format) || citation.date;
  const title = citation.title === "" ? "(untitled)" : citation.title;
  const text = [date, title, citation.tool].filter((part) => part !== "").join(" · ");
  return citation.onFile ? text : `${text} · no longer on file`;
}

export interface Movement {
  readonly dimension: string;
  readonly from: ScoredCitation;
  readonly to: ScoredCitation;
}

/// One moved score as a sentence for assistive technology, which cannot read the two figures.
export function movementSentence(movement: Movement, format: DateFormat = {}): string {
  const { dimension, from, to } = movement;
  const fromDate = shortDateLabel(from.date, format) || from.date;
  const toDate = shortDateLabel(to.date, format) || to.date;
  const core =
    from.tool === to.tool
      ? `${dimension} moved from ${from.score} on ${fromDate} to ${to.score} on ${toDate}, both from ${from.tool}.`
      : `${dimension} moved from ${from.score} on ${fromDate} (${from.tool}) to ${to.score} on ${toDate} (${to.tool}).`;
  if (!from.onFile && !to.onFile) return `${core} From and To are no longer on file.`;
  if (!from.onFile) return `${core} From is no longer on file.`;
  if (!to.onFile) return `${core} To is no longer on file.`;
  return core;
}

/// The ask panel's line while the record is too thin for an arc.
export function notEnoughLine(e: ArcEligibility): string {
  return `An arc needs ${e.needed.scored} scored results, or ${e.needed.any} results of any kind, from pieces you ran in the last year while signed in. You have ${e.scoredPieces} scored and ${e.pieces} in total so far.`;
}

/// The ask panel's line when an arc can be written: the span of the results when it is known.
export function eligibleLine(e: ArcEligibility, format: DateFormat = {}): string {
  if (e.spanStart === null || e.spanEnd === null) return ASK_ANYWAY;
  return `That is ${resultsLabel(e.pieces)} from pieces you ran between ${shortDateLabel(e.spanStart, format)} and ${shortDateLabel(e.spanEnd, format)}.`;
}
