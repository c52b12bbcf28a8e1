import { useContext } from "react";

import { PrefsContext, type PrefsContextValue } from "./PrefsProvider";

/// The writer's preferences and the operations that change and save them.
export function usePrefs(): PrefsContextValue {
  const value = useContext(PrefsContext);
  if (value === null) throw new Error("usePrefs must be used inside <PrefsProvider>");
  return value;
}
