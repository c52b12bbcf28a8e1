/// Keeps the Trash listing and the shell's trash notice, read through `useTrash`.

import { useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { useCapability } from "../../session/useCapability";
import { useDeskApi } from "../../session/useDeskApi";
import type { EngineState } from "../../writing-core/provider/engineContext";
import { sameFields, useEngineState } from "../../writing-core/provider/useEngineState";
import { TrashContext, type TrashOperations, type TrashState } from "./trashState";
import { TrashStore } from "./trashStore";

const listingInputs = ({ online, lastPullAt }: EngineState) => ({ online, lastPullAt });

/// Mounted by the app shell inside the engine and account providers. The listing reloads when
/// the provider mounts, whenever the capability, the online flag or the desk client change, and
/// after every pull of the engine.
export function TrashProvider({ children }: { children?: ReactNode }) {
  const client = useDeskApi();
  const served = useCapability("trash") === "available";
  const { online, lastPullAt } = useEngineState(listingInputs, sameFields);
  const [store] = useState(() => new TrashStore(client, served, online));
  const view = useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.view,
  );

  useEffect(() => {
    store.configure(client, served, online);
    void store.refresh();
  }, [store, client, served, online, lastPullAt]);

  const [operations] = useState<TrashOperations>(() => ({
    refresh: () => store.refresh(),
    showNotice: (notice) => store.showNotice(notice),
    say: (text, tone, restoreBookId, takeFocus) => store.say(text, tone, restoreBookId, takeFocus),
    clearNotice: (key) => store.clearNotice(key),
    clearMovedFor: (target) => store.clearMovedFor(target),
  }));
  const value = useMemo<TrashState>(() => ({ ...view, ...operations }), [view, operations]);
  return <TrashContext.Provider value={value}>{children}</TrashContext.Provider>;
}
