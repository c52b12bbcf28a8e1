/// The engine for flows and stores that outlive a render: its operations, and state fields that
/// read the library as it is when they are read. Kept for the provider's life, so holding it
/// renders nothing again; a view that shows the state reads it through `useEngineState`.

import { useContext } from "react";
import { EngineStoreContext, type EngineContextValue } from "./engineContext";

export function useLiveEngine(): EngineContextValue {
  const store = useContext(EngineStoreContext);
  if (store === null) throw new Error("useLiveEngine must be used inside <EngineProvider>");
  return store.live;
}
