/// Typed binding over the host's file-system facility. The host writes only at a path the save
/// dialog returned during this run and refuses any other with "not_allowed".
import { invoke } from "./bridge";
import { bytesToBase64 } from "./http";

/// Writes `bytes` as the whole file at `path`, creating it or replacing what was there.
/// Rejects with `HostCallError` ("not_allowed", "write_failed", ...).
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke("fs|write_file", { path, data: bytesToBase64(bytes) });
}
