/// The access point to the open poem's analysis. Outside a provider it answers the empty state,
/// whose operations do nothing, so the tabs and the desk page render before the shell wires it.

import { useContext } from "react";

import { CraftAnalysisContext, CraftDeskContext, type CraftAnalysisState, type DeskReport } from "./craftAnalysisState";

export function useCraftAnalysisState(): CraftAnalysisState {
  return useContext(CraftAnalysisContext);
}

/// The open desk page's report (`desk` of the state), which stays the same while the analysis runs.
export function useCraftDesk(): DeskReport {
  return useContext(CraftDeskContext);
}
