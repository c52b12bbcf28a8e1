/// The access point to the open poem's analysis. Outside a provider it answers the empty state,
/// whose operations do nothing, so the tabs and the desk page render before the shell wires it.

import { useContext } from "react";

import { CraftAnalysisContext, type CraftAnalysisState } from "./craftAnalysisState";

export function useCraftAnalysisState(): CraftAnalysisState {
  return useContext(CraftAnalysisContext);
}
