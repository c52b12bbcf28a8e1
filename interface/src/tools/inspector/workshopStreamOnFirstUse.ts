/// The workshop reply stream whose script loads with the first reply asked for: only the workshop
/// tab streams replies, and most sessions never open it. Until its script has come the stream
/// is the same operation; a load that fails reads as a reply that could not start (the tab offers
/// it again), and the next reply tries the load afresh.

import type { WorkshopStreamOperation } from "../desk/buildDeskTools";
import type { WorkshopStreamOptions } from "./workshopStream";

export function workshopStreamOnFirstUse(options: WorkshopStreamOptions): WorkshopStreamOperation {
  let made: Promise<WorkshopStreamOperation> | null = null;
  const operation = (): Promise<WorkshopStreamOperation> => {
    if (made === null) {
      const loading = import("./workshopStream").then((m) => m.createWorkshopStream(options));
      made = loading;
      loading.catch(() => {
        if (made === loading) made = null;
      });
    }
    return made;
  };
  return async function* stream(draftId, message, signal) {
    const streamed = await operation();
    yield* streamed(draftId, message, signal);
  };
}
