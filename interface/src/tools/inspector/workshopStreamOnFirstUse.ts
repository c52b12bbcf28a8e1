/// The workshop reply stream whose script loads with the first reply asked for: only the workshop
/// tab streams replies, and most sessions never open it. Until its script has come the stream
/// is the same operation; a load that fails reads as a reply that could not start (the tab offers
/// it again), and the next reply tries the load afresh.

import { loadOnce } from "../../screen-kit/loadOnce";
import type { WorkshopStreamOperation } from "../desk/buildDeskTools";
import type { WorkshopStreamOptions } from "./workshopStream";

export function workshopStreamOnFirstUse(options: WorkshopStreamOptions): WorkshopStreamOperation {
  const operation = loadOnce(() => import("./workshopStream").then((m) => m.createWorkshopStream(options)));
  return async function* stream(draftId, message, signal) {
    const streamed = await operation();
    yield* streamed(draftId, message, signal);
  };
}
