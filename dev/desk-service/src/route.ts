/// The shape of a desk route: the call it serves, whether it needs a session, the strict record
/// its body must pass, and the handler that turns a checked request into a reply.

import type { z } from "zod";
import type { Params } from "./router";
import type { Reply } from "./reply";
import type { DeskState } from "./state";

export interface RequestContext {
  readonly state: DeskState;
  readonly now: number;
  readonly method: string;
  readonly path: string;
  readonly query: URLSearchParams;
  readonly params: Params;
  /// The body after its strict record accepted it; the raw JSON when the route has no record.
  readonly body: unknown;
  /// The signed-in writer; empty on routes that need no session.
  readonly userId: string;
  readonly token: string | null;
  /// The origin the client used to reach the stand-in, for the absolute addresses it hands out.
  readonly origin: string;
}

/// A handler that needs time to build its reply (a rendered file) answers with a promise; it must
/// have changed the state, if at all, before its first wait.
export type Handler = (ctx: RequestContext) => Reply | Promise<Reply>;

/// How a refusal is written: the desk's error envelope, or the workshop stream's own body.
export type RefusalStyle = "envelope" | "chat";

export interface RouteSpec {
  readonly method: string;
  /// The path with `{name}` placeholders and no query.
  readonly pattern: string;
  readonly auth: boolean;
  readonly request: z.ZodType | null;
  readonly handle: Handler;
  readonly refusal: RefusalStyle;
}

interface CallRow {
  readonly method: string;
  readonly path: string;
  readonly request: z.ZodType | null;
}

/// A route for a row of the contract's call tables: its method, path and request record come
/// from the table, so the stand-in answers exactly the calls the interface makes.
export function fromCall(call: CallRow, handle: Handler): RouteSpec {
  return {
    method: call.method,
    pattern: call.path.split("?")[0] as string,
    auth: true,
    request: call.request,
    handle,
    refusal: "envelope",
  };
}
