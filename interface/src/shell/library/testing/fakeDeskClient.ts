/// A desk client whose every call waits until the test answers it, or takes an answer the test
/// scripted beforehand. Calls are written to a trace shared with the other fakes, so a test can
/// assert the order of hand-over, engine steps and service calls.

import type { DeskApiClient } from "../../../session/deskApiClient";
import { DeskApiError } from "../../../session/deskApiError";

export interface HeldDeskCall {
  readonly name: string;
  readonly args: unknown[];
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

type Answer = { value: unknown } | { error: unknown };

export function serviceError(code: string, status = 400): DeskApiError {
  return new DeskApiError(code, { status });
}

export function notFound(): DeskApiError {
  return serviceError("not_found", 404);
}

export function makeFakeDeskClient(trace: string[] = []) {
  const held: HeldDeskCall[] = [];
  const scripted = new Map<string, Answer[]>();

  const call = (name: string, args: unknown[]): Promise<unknown> => {
    trace.push(`${name}(${args.map((arg) => JSON.stringify(arg)).join(",")})`);
    const queue = scripted.get(name);
    const answer = queue?.shift();
    if (answer) return "error" in answer ? Promise.reject(answer.error) : Promise.resolve(answer.value);
    return new Promise((resolve, reject) => {
      const entry: HeldDeskCall = {
        name,
        args,
        resolve: (value) => {
          held.splice(held.indexOf(entry), 1);
          resolve(value);
        },
        reject: (error) => {
          held.splice(held.indexOf(entry), 1);
          reject(error);
        },
      };
      held.push(entry);
    });
  };

  const client = new Proxy({} as DeskApiClient, {
    get: (_target, name) => (typeof name === "string" ? (...args: unknown[]) => call(name, args) : undefined),
  });

  return {
    client,
    trace,
    held,
    /// The next call of `name` answers with `value` at once.
    reply(name: keyof DeskApiClient, value: unknown) {
      scripted.set(name, [...(scripted.get(name) ?? []), { value }]);
    },
    /// The next call of `name` fails with `error` at once.
    fail(name: keyof DeskApiClient, error: unknown) {
      scripted.set(name, [...(scripted.get(name) ?? []), { error }]);
    },
    /// The oldest unanswered call of `name`.
    waiting(name: string): HeldDeskCall {
      const entry = held.find((candidate) => candidate.name === name);
      if (!entry) throw new Error(`no ${name} call is waiting`);
      return entry;
    },
  };
}

export type FakeDeskClient = ReturnType<typeof makeFakeDeskClient>;
