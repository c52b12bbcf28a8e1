/// Opens a service page in the writer's browser. The host refuses any URL outside the pages it
/// grants (device, poem and browser sign-in pages of the service).
import { invoke } from "./bridge";

export async function openUrl(url: string): Promise<void> {
  await invoke("opener|open_url", { url });
}
