/// The verse-form scaffolds, loaded once while the craft region is served.

import { useEffect, useRef, useState } from "react";

import type { Scaffold } from "../../contract";
import type { CraftDeskApi } from "./craftAnalysisState";

/// The scaffold list, or null until it loads. One load runs at a time. A change of the form, the
/// desk client or `served` drops the answer of a load in flight (and loads again once it ends);
/// a failed load waits for such a change before it is tried again.
export function useScaffoldList(api: CraftDeskApi, served: boolean, formSlug: string | null): Scaffold[] | null {
  const [list, setList] = useState<Scaffold[] | null>(null);
  const [reloads, setReloads] = useState(0);
  const load = useRef({ running: false, generation: 0 });

  useEffect(() => {
    const state = load.current;
    state.generation += 1;
    if (!served || list !== null || state.running) return;
    const generation = state.generation;
    state.running = true;
    api.getScaffolds().then(
      (reply) => {
        state.running = false;
        if (generation === state.generation) setList(reply.scaffolds);
        else setReloads((n) => n + 1);
      },
      () => {
        state.running = false;
        // A failure of the current load leaves the list empty until the inputs change; one
        // overtaken by a change loads again for the new inputs.
        if (generation !== state.generation) setReloads((n) => n + 1);
      },
    );
  }, [api, served, formSlug, list, reloads]);

  return list;
}
