/// A transport whose every request waits until the test answers it, so a test chooses the
/// order of replies and of edits. Requests and answers are written to a trace stamped with the
/// scheduler's time ("send:op1@0", "reply:409@30", and "retry:op1@1030" for a resent operation).

import type { SyncTransport } from "../transport";
import { TransportError } from "../transport";
import { FakeDeskService } from "./fakeService";

type Method = "list" | "create" | "load" | "save" | "resolve" | "archive" | "versions" | "version";

export interface HeldCall {
  readonly method: Method;
  readonly args: unknown[];
  /// The operation's label in the trace ("op1", "op2", ... in order of first sight).
  readonly label: string;
  /// Lets the fake service apply the request and answer with its reply.
  answer(): Promise<void>;
  /// Lets the service apply the request, then loses the reply (a dropped connection).
  answerThenDrop(): Promise<void>;
  /// Fails without the service seeing the request.
  fail(error: TransportError): void;
  /// Answers with a reply of the test's own.
  respond(value: unknown): void;
}

export function networkError(): TransportError {
  return new TransportError("network");
}

export function httpError(status: number, code: string | null = null): TransportError {
  const kind = status === 401 ? "unauthorized" : status >= 500 ? "http_5xx" : "http_4xx";
  return new TransportError(kind, { status, code: code as never, message: code ?? `HTTP ${status}` });
}

export class FakeTransport implements SyncTransport {
  readonly service: FakeDeskService;
  readonly held: HeldCall[] = [];
  readonly trace: string[] = [];
  private readonly labels = new Map<string, string>();

  constructor(
    private readonly clock: () => number,
    service?: FakeDeskService,
  ) {
    this.service = service ?? new FakeDeskService();
  }

  /// The oldest request not yet answered.
  next(): HeldCall {
    const call = this.held[0];
    if (!call) throw new Error("no request is waiting");
    return call;
  }

  private labelOf(method: Method, args: unknown[]): { label: string; resent: boolean } {
    const body = args.find((a) => typeof a === "object" && a !== null) as Record<string, unknown> | undefined;
    const key = typeof body?.opId === "string" ? body.opId : typeof body?.clientId === "string" ? body.clientId : `${method}:${String(args[0])}`;
    const known = this.labels.get(key);
    if (known) return { label: known, resent: true };
    const label = `op${this.labels.size + 1}`;
    this.labels.set(key, label);
    return { label, resent: false };
  }

  private hold<T>(method: Method, args: unknown[]): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const { label, resent } = this.labelOf(method, args);
      this.trace.push(`${resent ? "retry" : "send"}:${label}@${this.clock()}`);
      const done = () => this.held.splice(this.held.indexOf(call), 1);
      const apply = () => (this.service[method] as (...a: unknown[]) => Promise<T>).apply(this.service, args);
      const statusOf = (value: unknown) =>
        typeof value === "object" && value !== null && (value as { outcome?: unknown }).outcome === "conflict" ? 409 : 200;
      const call: HeldCall = {
        method,
        args,
        label,
        answer: async () => {
          done();
          try {
            const value = await apply();
            this.trace.push(`reply:${statusOf(value)}@${this.clock()}`);
            resolve(value);
          } catch (error) {
            this.trace.push(`reply:${(error as TransportError).status ?? "network"}@${this.clock()}`);
            reject(error);
          }
        },
        answerThenDrop: async () => {
          done();
          try {
            await apply();
          } finally {
            this.trace.push(`reply:network@${this.clock()}`);
            reject(networkError());
          }
        },
        fail: (error) => {
          done();
          this.trace.push(`reply:${error.status ?? error.kind}@${this.clock()}`);
          reject(error);
        },
        respond: (value) => {
          done();
          this.trace.push(`reply:${statusOf(value)}@${this.clock()}`);
          resolve(value as T);
        },
      };
      this.held.push(call);
    });
  }

  list = () => this.hold<Awaited<ReturnType<SyncTransport["list"]>>>("list", []);
  create: SyncTransport["create"] = (body) => this.hold("create", [body]);
  load: SyncTransport["load"] = (id) => this.hold("load", [id]);
  save: SyncTransport["save"] = (id, body) => this.hold("save", [id, body]);
  resolve: SyncTransport["resolve"] = (id, body) => this.hold("resolve", [id, body]);
  archive: SyncTransport["archive"] = (id, body) => this.hold("archive", [id, body]);
  versions: SyncTransport["versions"] = (id) => this.hold("versions", [id]);
  version: SyncTransport["version"] = (id, versionId) => this.hold("version", [id, versionId]);
}
