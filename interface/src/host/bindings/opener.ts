/// Opening pages in the writer's default browser through the shell's opener facility.
import { invoke } from "../bridge";

/// Opens `url` in the default browser, or with the application named by `openWith`.
/// The shell refuses a URL outside the opener's scope; the rejection arrives as `HostCallError`.
export async function openUrl(url: string, openWith?: string): Promise<void> {
  const args: Record<string, unknown> = { url };
  if (openWith !== undefined) args.with = openWith;
  await invoke("opener|open_url", args);
}
