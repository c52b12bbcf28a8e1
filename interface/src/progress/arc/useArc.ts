/// The access point to `ArcState`. A view outside the app shell gets the unprovided value
/// instead of an error, so the library home can be drawn on its own.

import { useContext } from "react";
import { ArcContext, type ArcState } from "./arcState";

export function useArc(): ArcState {
  return useContext(ArcContext);
}
