/// The one error of a refused tool run and the sentences the writer is shown for it.

import { DeskApiError } from "./deskApiError";

export const GENERIC_REFUSAL = "That run didn't go through. Try again in a moment.";
export const SAVE_FIRST = "Save to Lumeno first";
export const UNREADABLE_RESULT = "Lumeno answered with a result this version couldn't read.";

const REVIEW_TOOLS = ["poem-rater", "poem-checker", "poem-analyzer", "story-rater", "story-checker", "story-analyzer"];

export class ToolRunRefusal extends Error {
  readonly sentence: string;
  readonly code: string | null;
  readonly reason: string | null;

  constructor(sentence: string, code: string | null = null, reason: string | null = null) {
    super("tool_run_refused");
    this.name = "ToolRunRefusal";
    this.sentence = sentence;
    this.code = code;
    this.reason = reason;
  }
}

export interface RefusalContext {
  toolKey: string;
  reportKey?: string | null;
}

/// The writer's sentence for a failed run, by the error's code and the tool that ran.
export function refusalSentence(error: unknown, context: RefusalContext = { toolKey: "report" }): string {
  if (!(error instanceof DeskApiError)) return GENERIC_REFUSAL;
  const { toolKey, reportKey } = context;
  switch (error.code) {
    case "unauthorized":
      return "You're signed out. Sign in to keep going.";
    case "unsupported_kind":
      return "These reports read poems — story reports live in the row above.";
    case "not_poem_like":
      return "This doesn't look like a poem — every line ends on a full stop and nothing rhymes, runs on, or repeats. If it is one, submit again to rate it anyway.";
    case "published_work":
      return "This is a published work Lumeno hosts, not a draft — the tools won't review it as one.";
    case "server_error":
      return REVIEW_TOOLS.includes(toolKey) || toolKey === "read-aloud"
        ? "Something went wrong on our side. Your draft is safe — try again in a moment."
        : GENERIC_REFUSAL;
    case "rate_limited":
      return "You've hit the run limit for now — try again a little later.";
    case "retry_later":
      return reportKey === "benchmark"
        ? "The corpus benchmark isn't warmed up yet — check back soon."
        : "Lumeno couldn't confirm that run — try again in a moment.";
    case "network":
      return "Needs a connection";
    case "timeout":
      return "Lumeno took too long to answer.";
    case "invalid_request":
      return toolKey === "passage-feedback"
        ? "That selection doesn't match the saved draft — give autosave a second and try again."
        : GENERIC_REFUSAL;
    default:
      return GENERIC_REFUSAL;
  }
}

/// The sentence to show for any failure of a run.
export function toolRunSentence(error: unknown): string {
  return error instanceof ToolRunRefusal ? error.sentence : GENERIC_REFUSAL;
}

export type ToolRunOutcome = "ok" | "refused" | "failed" | "timed_out";

/// The telemetry outcome of a failed send.
export function toolRunTelemetryOutcome(error: DeskApiError | null): ToolRunOutcome {
  if (error === null) return "failed";
  if (error.code === "timeout") return "timed_out";
  if (["network", "server_error", "retry_later"].includes(error.code)) return "failed";
  if (error.status !== null && error.status >= 500) return "failed";
  return "refused";
}
