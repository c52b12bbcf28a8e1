/// A desk client whose replies the test hands out one call at a time, with a trace of the calls.

import type { DeskApiClient } from "../../../session";

interface Waiting {
  name: string;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

const METHODS = [
  "lookupRhymes",
  "getCraftCollections",
  "getCraftDevice",
  "listShareLinks",
  "listShareComments",
  "createShareLink",
  "revokeShareLink",
  "moderateComment",
  "reportShareComment",
  "blockShareComment",
] as const;

const argText = (arg: unknown) => (typeof arg === "object" ? JSON.stringify(arg) : String(arg));

export class FakeDesk {
  /// Each call as "name:arg,arg".
  readonly trace: string[] = [];
  private readonly waiting: Waiting[] = [];

  /// The fake as the desk client the views read.
  readonly client: DeskApiClient = Object.fromEntries(
    METHODS.map((name) => [name, (...args: unknown[]) => this.call(name, args)]),
  ) as unknown as DeskApiClient;

  private call(name: string, args: unknown[]): Promise<unknown> {
    this.trace.push(`${name}:${args.map(argText).join(",")}`);
    return new Promise((resolve, reject) => this.waiting.push({ name, resolve, reject }));
  }

  /// Names of the calls still waiting, oldest first.
  get open(): string[] {
    return this.waiting.map((w) => w.name);
  }

  private take(name: string): Waiting {
    const at = this.waiting.findIndex((w) => w.name === name);
    if (at < 0) throw new Error(`no ${name} call is waiting (open: ${this.open.join(", ")})`);
    const [found] = this.waiting.splice(at, 1);
    return found as Waiting;
  }

  /// Answers the oldest waiting call of that name.
  reply(name: string, value: unknown): void {
    this.take(name).resolve(value);
  }

  /// Fails the oldest waiting call of that name.
  fail(name: string, error: unknown): void {
    this.take(name).reject(error);
  }
}
