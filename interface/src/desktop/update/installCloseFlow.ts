/// The close flow as the update's `beforeInstall`: every word committed, sent as far as the
/// budget allows and the preferences saved, but the window kept; the installer ends the process.

import { runCloseFlow, type CloseFlowOptions } from "../closeFlow";

export function closeFlowBeforeInstall(options: Omit<CloseFlowOptions, "destroy">): () => Promise<void> {
  return () => runCloseFlow({ ...options, destroy: async () => undefined });
}
