/// A desk whose replies the test hands out one by one, with a trace of the calls made.

import type { ArchiveGoalReply, GoalInput, ProgressSnapshot, SetGoalReply } from "../../contract";
import type { ProgressDesk } from "../ProgressProvider";

interface Waiting {
  call: string;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

export class FakeDesk implements ProgressDesk {
  readonly calls: string[] = [];
  readonly sentGoals: GoalInput[] = [];
  private readonly waiting: Waiting[] = [];

  getProgress(): Promise<ProgressSnapshot> {
    return this.wait("getProgress");
  }

  setGoal(goal: GoalInput): Promise<SetGoalReply> {
    this.sentGoals.push(goal);
    return this.wait("setGoal");
  }

  archiveGoal(): Promise<ArchiveGoalReply> {
    return this.wait("archiveGoal");
  }

  /// Calls still waiting for their reply, oldest first.
  get open(): string[] {
    return this.waiting.map((w) => w.call);
  }

  /// Answers the oldest waiting call of that name.
  reply(call: string, value: unknown): void {
    this.take(call).resolve(value);
  }

  fail(call: string, error: unknown): void {
    this.take(call).reject(error);
  }

  private take(call: string): Waiting {
    const index = this.waiting.findIndex((w) => w.call === call);
    const found = this.waiting[index];
    if (!found) throw new Error(`no ${call} is waiting (open: ${this.open.join(", ") || "none"})`);
    this.waiting.splice(index, 1);
    return found;
  }

  private wait<T>(call: string): Promise<T> {
    this.calls.push(call);
    return new Promise<T>((resolve, reject) => {
      this.waiting.push({ call, resolve: resolve as (value: unknown) => void, reject });
    });
  }
}
