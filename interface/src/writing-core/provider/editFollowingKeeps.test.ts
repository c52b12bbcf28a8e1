import { describe, expect, it } from "vitest";
import { editFollowingKeeps } from "./editFollowingKeeps";
import { KeepRegistry } from "./keepRegistry";

/// Drafts that exist take edits; every other id fails as the engine does for a missing draft.
function target(existing: string[], options: { existsFails?: boolean } = {}) {
  const tries: string[] = [];
  return {
    tries,
    edit: async (localId: string) => {
      tries.push(localId);
      if (!existing.includes(localId)) throw new Error(`no draft ${localId}`);
    },
    exists: async (localId: string) => {
      if (options.existsFails) throw new Error("store_io");
      return existing.includes(localId);
    },
  };
}

function chain(...ids: string[]): KeepRegistry {
  const registry = new KeepRegistry();
  for (let i = 0; i + 1 < ids.length; i += 1) registry.noteKept(ids[i]!, ids[i + 1]!);
  return registry;
}

describe("editFollowingKeeps", () => {
  it.each([
    { name: "lands on the draft itself", existing: ["a"], keeps: [], took: "a", tries: ["a"] },
    { name: "follows a keep to the copy", existing: ["b"], keeps: ["a", "b"], took: "b", tries: ["a", "b"] },
    {
      name: "follows four keeps in a row",
      existing: ["e"],
      keeps: ["a", "b", "c", "d", "e"],
      took: "e",
      tries: ["a", "b", "c", "d", "e"],
    },
  ])("$name", async ({ existing, keeps, took, tries }) => {
    const fake = target(existing);
    expect(await editFollowingKeeps(chain(...keeps), fake, "a", {})).toBe(took);
    expect(fake.tries).toEqual(tries);
  });

  it.each([
    { name: "after four re-routes", existing: ["f"], keeps: ["a", "b", "c", "d", "e", "f"], failsWith: "no draft e", tries: 5 },
    { name: "when no copy is known", existing: [], keeps: [], failsWith: "no draft a", tries: 1 },
  ])("passes the failure on $name", async ({ existing, keeps, failsWith, tries }) => {
    const fake = target(existing);
    await expect(editFollowingKeeps(chain(...keeps), fake, "a", {})).rejects.toThrow(failsWith);
    expect(fake.tries).toHaveLength(tries);
  });

  it("does not re-route while the draft still exists, nor when its lookup fails", async () => {
    const failing = async () => {
      throw new Error("storage_write_failed");
    };
    const stillThere = { edit: failing, exists: async () => true };
    await expect(editFollowingKeeps(chain("a", "b"), stillThere, "a", {})).rejects.toThrow("storage_write_failed");
    const fake = target(["b"], { existsFails: true });
    await expect(editFollowingKeeps(chain("a", "b"), fake, "a", {})).rejects.toThrow("no draft a");
    expect(fake.tries).toEqual(["a"]);
  });
});
