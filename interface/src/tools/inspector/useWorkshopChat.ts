/// One workshop controller per view, its state as React state, disposed when the view goes.

import { useEffect, useRef, useSyncExternalStore } from "react";
import { createWorkshopChatController, type WorkshopChatController, type WorkshopChatHost } from "./workshopController";
import type { WorkshopChatState } from "./workshopState";

export function useWorkshopChat(host: WorkshopChatHost): { state: WorkshopChatState; controller: WorkshopChatController } {
  // The host is read when the controller calls it, so a newer render's host serves every send.
  const live = useRef(host);
  live.current = host;
  const made = useRef<WorkshopChatController | null>(null);
  if (made.current === null) {
    made.current = createWorkshopChatController({
      transport: { stream: (message, options) => live.current.transport.stream(message, options) },
      get loadTranscript() {
        return live.current.loadTranscript;
      },
      onSettled: (settled) => live.current.onSettled(settled),
      ...(host.now ? { now: host.now } : {}),
      ...(host.scheduler ? { scheduler: host.scheduler } : {}),
    });
  }
  const controller = made.current;
  useEffect(() => () => controller.dispose(), [controller]);
  const state = useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
  return { state, controller };
}
