/// Test-hook builds only (the bundle is built with VITE_LUMENO_TEST_HOOKS=1; other builds drop
/// this module): gives the end-to-end journeys, which drive the real web view through WebDriver
/// scripts, a handle on the interface's own modules. Each journey family keeps its handles in a
/// file of its own under ./hooks/.

import { hooks as contractHooks } from "./hooks/contract";
import { hooks as exportHooks } from "./hooks/export";
import { hooks as hostHooks } from "./hooks/host";
import { hooks as menuHooks } from "./hooks/menu";
import { hooks as syncHooks } from "./hooks/sync";
import { hooks as timingHooks, startFrameWatch } from "./hooks/timing";
import { hooks as updateHooks } from "./hooks/update";

export type PageHooks = Record<string, unknown>;

declare global {
  interface Window {
    __lumenoTest?: PageHooks;
  }
}

export function installPageHooks(): void {
  startFrameWatch();
  window.__lumenoTest = { ...contractHooks, ...exportHooks, ...hostHooks, ...menuHooks, ...syncHooks, ...timingHooks, ...updateHooks };
}
