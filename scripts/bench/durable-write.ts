/// The plain durable replacement every library bench compares against: temporary file, fsync,
/// rename, directory fsync — the least a crash-safe whole-file write costs.
import { closeSync, fsyncSync, openSync, renameSync, writeSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";

/// Replaces `dir/name` with `contents` durably and gives the milliseconds it took.
export function durableWrite(dir: string, name: string, contents: Buffer): number {
  const target = join(dir, name);
  const temporary = join(dir, `.${name}.tmp`);
  const started = performance.now();
  const fd = openSync(temporary, "w", 0o600);
  try {
    writeSync(fd, contents);
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
  renameSync(temporary, target);
  const dirFd = openSync(dir, "r");
  try {
    fsyncSync(dirFd);
  } finally {
    closeSync(dirFd);
  }
  return performance.now() - started;
}
