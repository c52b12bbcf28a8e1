/// The base of the fakes whose replies a test hands out one by one: each call waits, by name,
/// until the test answers or fails the oldest waiting call of that name.

interface Waiting {
  call: string;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

export class HeldReplies {
  /// The name of every call made, in order.
  readonly calls: string[] = [];
  /// Every call made as "name:arg,arg", in order.
  readonly trace: string[] = [];
  private readonly waiting: Waiting[] = [];

  /// Names of the calls still waiting for their reply, oldest first.
  get open(): string[] {
    return this.waiting.map((w) => w.call);
  }

  /// Answers the oldest waiting call of that name.
  reply(call: string, value: unknown): void {
    this.take(call).resolve(value);
  }

  /// Answers the newest waiting call of that name, so a test can reverse the order of replies.
  replyNewest(call: string, value: unknown): void {
    this.take(call, true).resolve(value);
  }

  /// Fails the oldest waiting call of that name.
  fail(call: string, error: unknown): void {
    this.take(call).reject(error);
  }

  protected hold<T>(call: string, ...args: unknown[]): Promise<T> {
    this.calls.push(call);
    this.trace.push(`${call}:${args.map(String).join(",")}`);
    return new Promise<T>((resolve, reject) => {
      this.waiting.push({ call, resolve: resolve as (value: unknown) => void, reject });
    });
  }

  private take(call: string, newest = false): Waiting {
    const matching = this.waiting.map((w, at) => (w.call === call ? at : -1)).filter((at) => at >= 0);
    const index = (newest ? matching[matching.length - 1] : matching[0]) ?? -1;
    const found = this.waiting[index];
    if (!found) throw new Error(`no ${call} is waiting (open: ${this.open.join(", ") || "none"})`);
    this.waiting.splice(index, 1);
    return found;
  }
}
