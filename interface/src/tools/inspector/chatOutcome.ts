/// How one workshop send ended.

export type ChatOutcome =
  | { kind: "done"; reply: string }
  | { kind: "dropped" }
  | { kind: "error"; message: string }
  | { kind: "notice"; message: string; unreachable?: boolean }
  | { kind: "fallback" };
