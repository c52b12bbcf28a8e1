/// An arc desk whose replies the test hands out one by one, with a trace of the calls made.

import type { ArcOverview, ArcReportReply, ArcRequestReply } from "../../../contract";
import type { ArcDesk } from "../ArcProvider";

interface Waiting {
  call: string;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

export class FakeArcDesk implements ArcDesk {
  readonly calls: string[] = [];
  private readonly waiting: Waiting[] = [];

  getArcOverview(): Promise<ArcOverview> {
    return this.wait("overview");
  }

  requestArc(): Promise<ArcRequestReply> {
    return this.wait("request");
  }

  getArcReport(reportId: number): Promise<ArcReportReply> {
    return this.wait(`report:${reportId}`);
  }

  /// Calls still waiting for their reply, oldest first.
  get open(): string[] {
    return this.waiting.map((w) => w.call);
  }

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
