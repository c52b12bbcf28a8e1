import { describe, expect, it } from "vitest";

import { textToDoc } from "../../contract";
import type { LocalDocument } from "../../writing-core";
import { localDoc, serverDoc, T0, T1 } from "../../writing-core/testing/fixtures";
import { conflictView } from "./conflictView";

type Conflict = NonNullable<LocalDocument["conflict"]>;

function conflicted(over: Partial<LocalDocument> = {}, conflictOver: Partial<Conflict> = {}) {
  const mine = textToDoc("mine");
  const doc = localDoc({ contentJson: mine, syncState: "conflict", editedAt: T0, ...over });
  const conflict: Conflict = {
    server: serverDoc({ updatedAt: T1 }),
    mine: { contentJson: mine, title: "Tide", editedAt: T0 },
    preserved: true,
    conflictVersionId: 5,
    detectedAt: T1,
    ...conflictOver,
  };
  return { ...doc, conflict };
}

describe("conflictView", () => {
  it.each([
    { name: "the service copy changed later", editedAt: T0, updatedAt: T1, newer: true },
    { name: "both changed at the same time", editedAt: T1, updatedAt: T1, newer: true },
    { name: "the writer's side changed later", editedAt: T1, updatedAt: T0, newer: false },
    { name: "a time cannot be read", editedAt: "yesterday", updatedAt: T0, newer: true },
  ])("puts the service's side first when $name", ({ editedAt, updatedAt, newer }) => {
    const doc = conflicted({ editedAt }, { server: serverDoc({ updatedAt }) });
    expect(conflictView(doc, 100, false).theirsNewer).toBe(newer);
  });

  it.each([
    { name: "a preserved, unchanged side", over: {}, conflictOver: {}, unpreserved: false },
    { name: "a side the service could not keep", over: {}, conflictOver: { preserved: false }, unpreserved: true },
    { name: "a blocked resolution", over: {}, conflictOver: { blocked: "unpreserved_local" as const }, unpreserved: true },
    { name: "a title changed since", over: { title: "Ebb" }, conflictOver: {}, unpreserved: true },
    { name: "a title differing only in trailing space", over: { title: "Tide " }, conflictOver: {}, unpreserved: false },
  ])("reads $name", ({ over, conflictOver, unpreserved }) => {
    expect(conflictView(conflicted(over, conflictOver), 100, false).unpreserved).toBe(unpreserved);
  });

  it("reads a service copy without a tree from its plain text", () => {
    const doc = conflicted({}, { server: serverDoc({ contentJson: null, body: "mine\ntheirs" }) });
    expect(conflictView(doc, 100, false).theirs.lines.map((line) => [line.text, line.changed])).toEqual([
      ["mine", false],
      ["theirs", true],
    ]);
  });
});
