/// The access point to the Trash listing and the trash notice. Outside a provider it answers
/// a Trash that is not served, with no rows, and operations that do nothing.

import { useContext } from "react";
import { TrashContext, type TrashState } from "./trashState";

export function useTrash(): TrashState {
  return useContext(TrashContext);
}
