/// The start of the current local day, drawn again when the day turns.

import { useSyncExternalStore } from "react";
import { DAY_CLOCK, type DayClock } from "./dayClock";

export function useToday(clock: DayClock = DAY_CLOCK): number {
  return useSyncExternalStore(clock.subscribe, clock.today);
}
