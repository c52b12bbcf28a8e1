/// Update checks, downloads and installation through the shell's updater facility. The shell
/// keeps a found update as a resource; the page holds its handle in an `Update` and releases it
/// with `close`.
import { z } from "zod";
import { closeResource, invoke, type ResourceId } from "../bridge";

/// Request headers, as a map or as name-value pairs; the shell always receives pairs.
export type HeaderOptions = Record<string, string> | ReadonlyArray<readonly [string, string]> | Headers;

export interface CheckOptions {
  headers?: HeaderOptions;
  /// Milliseconds before the shell gives up on the manifest.
  timeout?: number;
  proxy?: string;
  /// The manifest's platform key to use instead of the running one.
  target?: string;
  allowDowngrades?: boolean;
}

export interface DownloadOptions {
  headers?: HeaderOptions;
  timeout?: number;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

const UpdateMetadata = z.object({
  rid: z.number().int().nonnegative(),
  available: z.boolean(),
  current_version: z.string(),
  version: z.string(),
  date: z.string().nullable(),
  body: z.string().nullable(),
  raw_json: z.record(z.string(), z.unknown()),
});
const CheckReply = UpdateMetadata.nullable();
const DownloadReply = z.object({
  content_length: z.number().int().nonnegative().nullable(),
  downloaded: z.number().int().nonnegative(),
});

export const INSTALL_BEFORE_DOWNLOAD = "Update.install called before Update.download";

/// A failure of this module's own: `not_downloaded` (install before download) or `bad_reply`
/// (the shell answered with something other than the updater's reply).
export class UpdaterError extends Error {
  readonly code: "not_downloaded" | "bad_reply";
  constructor(code: "not_downloaded" | "bad_reply", message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = "UpdaterError";
    this.code = code;
  }
}

function headerPairs(headers: HeaderOptions | undefined): Array<[string, string]> | undefined {
  if (headers === undefined) return undefined;
  if (typeof Headers !== "undefined" && headers instanceof Headers) return [...headers.entries()];
  if (Array.isArray(headers)) return headers.map(([name, value]) => [name, value]);
  return Object.entries(headers as Record<string, string>);
}

function defined(entries: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(entries).filter(([, value]) => value !== undefined));
}

function parsed<T>(schema: z.ZodType<T>, value: unknown): T {
  const result = schema.safeParse(value);
  if (!result.success) throw new UpdaterError("bad_reply", "bad_reply", { cause: result.error });
  return result.data;
}

export class Update {
  readonly available: boolean;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  /// The release notes text.
  readonly body: string | null;
  /// The manifest entry as the server sent it.
  readonly rawJson: Record<string, unknown>;
  private readonly rid: ResourceId;
  private downloaded = false;

  constructor(metadata: z.infer<typeof UpdateMetadata>) {
    this.rid = metadata.rid;
    this.available = metadata.available;
    this.currentVersion = metadata.current_version;
    this.version = metadata.version;
    this.date = metadata.date;
    this.body = metadata.body;
    this.rawJson = metadata.raw_json;
  }

  /// Downloads the package and has the shell verify its signature. The shell answers once the
  /// download has ended, so `onEvent` sees Started, Progress and Finished together then.
  async download(onEvent?: (event: DownloadEvent) => void, options: DownloadOptions = {}): Promise<void> {
    const reply = parsed(
      DownloadReply,
      await invoke("updater|download", defined({ rid: this.rid, headers: headerPairs(options.headers), timeout: options.timeout })),
    );
    this.downloaded = true;
    onEvent?.({ event: "Started", data: { contentLength: reply.content_length } });
    onEvent?.({ event: "Progress", data: { chunkLength: reply.downloaded } });
    onEvent?.({ event: "Finished" });
  }

  /// Installs the package fetched by `download`.
  async install(): Promise<void> {
    if (!this.downloaded) throw new UpdaterError("not_downloaded", INSTALL_BEFORE_DOWNLOAD);
    await invoke("updater|install", { rid: this.rid });
  }

  /// Downloads, verifies and installs in one step.
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void, options: DownloadOptions = {}): Promise<void> {
    const reply = parsed(
      DownloadReply,
      await invoke(
        "updater|download_and_install",
        defined({ rid: this.rid, headers: headerPairs(options.headers), timeout: options.timeout }),
      ),
    );
    onEvent?.({ event: "Started", data: { contentLength: reply.content_length } });
    onEvent?.({ event: "Progress", data: { chunkLength: reply.downloaded } });
    onEvent?.({ event: "Finished" });
  }

  /// Releases the shell's hold on this update (and any downloaded package).
  close(): Promise<void> {
    return closeResource(this.rid);
  }
}

/// Asks the update server for a newer version: null when there is none.
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const metadata = parsed(
    CheckReply,
    await invoke(
      "updater|check",
      defined({
        headers: headerPairs(options.headers),
        timeout: options.timeout,
        proxy: options.proxy,
        target: options.target,
        allow_downgrades: options.allowDowngrades,
      }),
    ),
  );
  return metadata === null ? null : new Update(metadata);
}
