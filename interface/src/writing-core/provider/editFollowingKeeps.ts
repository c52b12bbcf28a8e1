/// An edit that follows a draft to the copy it was kept as.

import type { KeepRegistry } from "./keepRegistry";

/// A keep can land while an edit is on its way, and a copy can itself be kept; four hops is
/// more than any real sequence of keeps makes, and stops a loop of routes from spinning.
export const MAX_KEEP_REROUTES = 4;

export interface KeepFollowingTarget<Change> {
  edit(localId: string, change: Change): Promise<unknown>;
  exists(localId: string): Promise<boolean>;
}

/// Tries the edit on `localId`; when it fails because the draft was kept and is gone, tries
/// again on the copy. Resolves with the localId that took the edit.
export async function editFollowingKeeps<Change>(
  registry: Pick<KeepRegistry, "routeFor">,
  target: KeepFollowingTarget<Change>,
  localId: string,
  change: Change,
): Promise<string> {
  let current = localId;
  for (let reroutes = 0; ; reroutes += 1) {
    try {
      await target.edit(current, change);
      return current;
    } catch (failure) {
      if (reroutes >= MAX_KEEP_REROUTES) throw failure;
      const copy = await registry.routeFor(current);
      if (copy === null || (await stillExists(target, current))) throw failure;
      current = copy;
    }
  }
}

/// A lookup that fails says nothing about whether the draft went, so it counts as still there
/// and the original failure is the one reported.
async function stillExists<Change>(target: KeepFollowingTarget<Change>, localId: string): Promise<boolean> {
  try {
    return await target.exists(localId);
  } catch {
    return true;
  }
}
