/// Scripted faults: tests ask for a request matching a method and path pattern to fail in a
/// given way for the next `times` matches, after which requests are answered normally again.
/// This module only decides which fault a request gets; the server loop carries it out.

export type FaultAction =
  /// Wait, then answer normally.
  | { readonly kind: "delay"; readonly ms: number }
  /// Answer with this status and an error envelope (or the given body) without acting.
  | {
      readonly kind: "status";
      readonly status: number;
      readonly code?: string;
      readonly reason?: string;
      readonly retryAfter?: string;
      readonly body?: unknown;
    }
  /// Destroy the socket without a reply; with `afterApply` the request takes effect first,
  /// so the client loses a reply the service already acted on.
  | { readonly kind: "drop"; readonly afterApply?: boolean }
  /// Never answer until the stand-in is reset or closed.
  | { readonly kind: "stall" }
  /// Answer 200 with a body that is not JSON.
  | { readonly kind: "malformed"; readonly status?: number }
  /// Answer 200 with JSON that no reply record accepts (or the given body).
  | { readonly kind: "violate"; readonly status?: number; readonly body?: unknown }
  /// Act, send the status line and the first part of the reply, then destroy the socket.
  | { readonly kind: "cut" }
  /// Act, send the status line and the first part of the reply, then send nothing more until
  /// the client goes or the stand-in is reset or closed: a reply that stalls part-way.
  | { readonly kind: "hold" };

export interface FaultSpec {
  /// HTTP method to match; any method when absent.
  readonly method?: string;
  /// Glob over the path without its query (`*` within one segment, `**` across segments),
  /// or a regular expression tested against the path.
  readonly path: string | RegExp;
  /// How many matching requests get the fault; 1 when absent.
  readonly times?: number;
  readonly action: FaultAction;
}

export interface FaultRule {
  readonly id: number;
  readonly method: string | null;
  readonly matcher: RegExp;
  readonly remaining: number;
  readonly action: FaultAction;
}

export function globToRegExp(glob: string): RegExp {
  let source = "";
  for (let i = 0; i < glob.length; i++) {
    const ch = glob[i] as string;
    if (ch === "*") {
      if (glob[i + 1] === "*") {
        source += ".*";
        i++;
      } else {
        source += "[^/]*";
      }
    } else {
      source += ch.replace(/[.+?^${}()|[\]\\]/g, "\\$&");
    }
  }
  return new RegExp(`^${source}$`);
}

export class FaultSpecError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "FaultSpecError";
  }
}

const ACTION_KINDS = new Set(["delay", "status", "drop", "stall", "malformed", "violate", "cut", "hold"]);

/// Checks a fault spec that may have arrived as JSON over the control surface.
export function makeRule(id: number, spec: FaultSpec): FaultRule {
  const times = spec.times ?? 1;
  if (!Number.isInteger(times) || times < 1) throw new FaultSpecError("times must be a positive integer");
  if (spec.action === null || typeof spec.action !== "object" || !ACTION_KINDS.has(spec.action.kind)) {
    throw new FaultSpecError("unknown fault action");
  }
  const action = spec.action;
  if (action.kind === "delay" && !(Number.isFinite(action.ms) && action.ms >= 0)) {
    throw new FaultSpecError("delay needs ms >= 0");
  }
  if (action.kind === "status" && !(Number.isInteger(action.status) && action.status >= 100 && action.status <= 599)) {
    throw new FaultSpecError("status must be an HTTP status");
  }
  let matcher: RegExp;
  if (spec.path instanceof RegExp) matcher = spec.path;
  else if (typeof spec.path === "string" && spec.path.startsWith("/")) matcher = globToRegExp(spec.path);
  else throw new FaultSpecError("path must be a glob beginning with / or a RegExp");
  return { id, method: spec.method?.toUpperCase() ?? null, matcher, remaining: times, action };
}

export interface FaultPick {
  readonly action: FaultAction | null;
  readonly rules: readonly FaultRule[];
}

/// The first rule that matches takes the request and spends one of its uses; a spent rule is gone.
export function takeFault(rules: readonly FaultRule[], method: string, path: string): FaultPick {
  const index = rules.findIndex((r) => (r.method === null || r.method === method) && r.matcher.test(path));
  if (index < 0) return { action: null, rules };
  const rule = rules[index] as FaultRule;
  const next = rules.slice();
  if (rule.remaining <= 1) next.splice(index, 1);
  else next[index] = { ...rule, remaining: rule.remaining - 1 };
  return { action: rule.action, rules: next };
}

/// Default codes for scripted statuses, so a bare `{status: 503}` still carries a valid envelope.
export function defaultCodeFor(status: number): string {
  if (status === 401) return "unauthorized";
  if (status === 404) return "not_found";
  if (status === 409) return "rev_stale";
  if (status === 429) return "rate_limited";
  if (status >= 500) return "server_error";
  return "invalid_request";
}
