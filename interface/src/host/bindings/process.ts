/// Restarting the application through the shell's process facility.
import { invoke } from "../bridge";

/// Restarts the application process. Resolves only if the shell answers before it goes.
export async function relaunch(): Promise<void> {
  await invoke("process|restart", {});
}
