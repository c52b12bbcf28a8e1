/// One bus per app shell: views register handler tables for command ids, and menus, shortcuts
/// and buttons run commands by id. The highest priority wins; on a tie, the latest registration.

import type { CommandId } from "./commandIds";

export type CommandAction = () => void | Promise<unknown>;
export type HandlerTable = Partial<Record<CommandId, CommandAction>>;

interface Registration {
  handlers: HandlerTable;
  priority: number;
  sequence: number;
}

export class CommandBus {
  private registrations: Registration[] = [];
  private nextSequence = 0;

  /// Adds a registration; gives the function that removes exactly that one (idempotent).
  register(handlers: HandlerTable, priority = 0): () => void {
    const registration: Registration = { handlers, priority, sequence: this.nextSequence++ };
    this.registrations.push(registration);
    return () => {
      this.registrations = this.registrations.filter((r) => r !== registration);
    };
  }

  has(id: CommandId): boolean {
    return this.winner(id) !== undefined;
  }

  /// Runs the winning handler without waiting. An asynchronous failure is swallowed; a
  /// synchronous one reaches the caller.
  run(id: CommandId): void {
    const action = this.winner(id);
    if (!action) return;
    const result = action();
    if (result instanceof Promise) result.catch(() => undefined);
  }

  /// Runs the winning handler and waits for it; failures reach the caller.
  async runAsync(id: CommandId): Promise<void> {
    const action = this.winner(id);
    if (!action) return;
    await action();
  }

  private winner(id: CommandId): CommandAction | undefined {
    let best: Registration | undefined;
    for (const r of this.registrations) {
      if (!r.handlers[id]) continue;
      if (!best || r.priority > best.priority || (r.priority === best.priority && r.sequence > best.sequence)) best = r;
    }
    return best?.handlers[id];
  }
}
