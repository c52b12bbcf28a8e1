/// The access point to the library engine.

import { useContext } from "react";
import { EngineContext, type EngineContextValue } from "./engineContext";

export function useEngine(): EngineContextValue {
  const value = useContext(EngineContext);
  if (value === null) throw new Error("useEngine must be used inside <EngineProvider>");
  return value;
}
