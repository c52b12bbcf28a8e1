/// The real engine over an in-memory library file, with the steps the flows take written to a
/// trace. The engine's pulls are recorded instead of run: they would reach a transport that
/// nobody answers in these tests.

import { makeHarness } from "../../../writing-core/testing/harness";
import { localDoc } from "../../../writing-core/testing/fixtures";
import type { LocalDocument } from "../../../writing-core";
import type { TrashFlowEngine } from "../ports";

export { localDoc };

export async function makeEngineWorld(seed: readonly Partial<LocalDocument>[] = [], options: { pullFails?: boolean } = {}) {
  const h = await makeHarness();
  for (const over of seed) await h.storage.putDocument(localDoc(over));
  const trace: string[] = [];
  const real = h.engine;
  const engine: TrashFlowEngine = {
    getDocument: (localId) => real.getDocument(localId),
    listDocuments: (opts) => real.listDocuments(opts),
    flush: async () => {
      trace.push("flush");
      return real.flush();
    },
    markDeleted: async (localId, deletedAt, filingTime) => {
      trace.push(`markDeleted(${localId},${deletedAt})`);
      return real.markDeleted(localId, deletedAt, filingTime);
    },
    markRestored: async (localId, filingTime) => {
      trace.push(`markRestored(${localId}${filingTime === undefined ? "" : `,${filingTime}`})`);
      return real.markRestored(localId, filingTime);
    },
    adoptFiling: async (updates) => {
      trace.push(`adoptFiling(${updates.map((update) => `${update.id}→${String(update.projectId)}`).join(",")})`);
      return real.adoptFiling(updates);
    },
    forgetDocument: async (localId, opts) => {
      const forgotten = await real.forgetDocument(localId, opts);
      trace.push(`forget(${localId})=${String(forgotten)}`);
      return forgotten;
    },
    pull: async (id) => {
      trace.push(`pull(${id})`);
      if (options.pullFails) throw new Error("pull failed");
      return null;
    },
    pullAll: async () => {
      trace.push("pullAll");
      if (options.pullFails) throw new Error("pull failed");
    },
  };
  return { ...h, engine, real, trace, stored: (localId: string) => real.getDocument(localId) };
}
