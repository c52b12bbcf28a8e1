/// A small JSON key-value file kept by the host in the application data directory (the
/// preferences file). Changes stay in the host's memory until `save`; `reload` reads the file
/// again. One `KvStore` per file: loading the same name twice gives the same host store.
import { z } from "zod";

import { closeResource, invoke, type ResourceId } from "./bridge";

const Rid = z.number().int().positive();
const GetReply = z.object({ exists: z.boolean(), value: z.unknown() });
const Keys = z.array(z.string());
const Values = z.array(z.unknown());
const Entries = z.array(z.tuple([z.string(), z.unknown()]));
const Length = z.number().int().nonnegative();
const Flag = z.boolean();

export interface KvStoreOptions {
  /// The values `reset` restores, and what a missing key starts as.
  defaults?: Record<string, unknown>;
}

export class KvStore {
  private constructor(readonly rid: ResourceId) {}

  /// Opens (or finds) the store kept in `path`, a name relative to the data directory.
  static async load(path: string, options: KvStoreOptions = {}): Promise<KvStore> {
    const rid = Rid.parse(await invoke("store|load", { path, ...(options.defaults ? { defaults: options.defaults } : {}) }));
    return new KvStore(rid);
  }

  /// The store already open for `path`, or null.
  static async find(path: string): Promise<KvStore | null> {
    const rid = Rid.nullable().parse(await invoke("store|get_store", { path }));
    return rid === null ? null : new KvStore(rid);
  }

  /// The value under `key`, or undefined when the key is absent. Validate it before use.
  async get(key: string): Promise<unknown> {
    const reply = GetReply.parse(await invoke("store|get", { rid: this.rid, key }));
    return reply.exists ? reply.value : undefined;
  }

  async set(key: string, value: unknown): Promise<void> {
    await invoke("store|set", { rid: this.rid, key, value: value === undefined ? null : value });
  }

  async has(key: string): Promise<boolean> {
    return Flag.parse(await invoke("store|has", { rid: this.rid, key }));
  }

  /// Removes `key`; true when it was there.
  async delete(key: string): Promise<boolean> {
    return Flag.parse(await invoke("store|delete", { rid: this.rid, key }));
  }

  async clear(): Promise<void> {
    await invoke("store|clear", { rid: this.rid });
  }

  async reset(): Promise<void> {
    await invoke("store|reset", { rid: this.rid });
  }

  async keys(): Promise<string[]> {
    return Keys.parse(await invoke("store|keys", { rid: this.rid }));
  }

  async values(): Promise<unknown[]> {
    return Values.parse(await invoke("store|values", { rid: this.rid }));
  }

  async entries(): Promise<Array<[string, unknown]>> {
    return Entries.parse(await invoke("store|entries", { rid: this.rid }));
  }

  async length(): Promise<number> {
    return Length.parse(await invoke("store|length", { rid: this.rid }));
  }

  /// Replaces the in-memory values with the file's.
  async reload(): Promise<void> {
    await invoke("store|reload", { rid: this.rid });
  }

  /// Writes the whole store to its file.
  async save(): Promise<void> {
    await invoke("store|save", { rid: this.rid });
  }

  /// Releases the host store; unsaved changes are dropped.
  async close(): Promise<void> {
    await closeResource(this.rid);
  }
}
