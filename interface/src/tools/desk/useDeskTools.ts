/// The access point to the open draft's writing tools. Outside an app shell it answers the
/// unbound record, whose runs fail with "desk_tools_not_bound".

import { useContext } from "react";
import { DeskToolsContext, type DeskTools } from "./deskTools";

export function useDeskTools(): DeskTools {
  return useContext(DeskToolsContext);
}
