/// The access point to `ProgressState`. A view outside the app shell gets the unprovided value
/// instead of an error, so the library home can be drawn on its own.

import { useContext } from "react";
import { ProgressContext } from "./progressContext";
import type { ProgressState } from "./progressState";

export function useProgress(): ProgressState {
  return useContext(ProgressContext);
}
