/// The editor kit of a document kind: its schema and, in order, the plugins every editor of that
/// kind runs with.

import { history } from "prosemirror-history";
import type { Schema } from "prosemirror-model";
import type { Plugin } from "prosemirror-state";

import { bodyLimitFor, sceneBreaksAllowed, type DocumentKind } from "../contract";
import type { CapabilityState } from "../session/accountState";
import { characterCount } from "./characterLimit";
import { editorKeymaps } from "./commands";
import { markPasteRules, markTypingRules } from "./markRules";
import { placeholder } from "./placeholder";
import { rootNodeCap } from "./rootNodeCap";
import { lumenoRhymeTint } from "./rhymeTint";
import { sceneBreakOptions, sceneBreakPaste, sceneBreakTypingRule } from "./sceneBreak";
import { schemaForKind } from "./schema";

/// Undo keeps this many steps; changes closer together than the delay form one step.
export const UNDO_DEPTH = 100;
export const UNDO_GROUP_DELAY_MS = 500;

export type EditorKit = {
  readonly kind: DocumentKind;
  readonly schema: Schema;
  /// Whether the writer can create scene breaks (typing rule and command).
  readonly sceneBreakInsertable: boolean;
  /// The character limit the editor enforces.
  readonly characterLimit: number;
  readonly plugins: readonly Plugin[];
};

/// The kit of `kind` for an account whose `books` capability is as given (`unknown` behaves as
/// `available`). Each call makes fresh
/// plugins, so two editors never share plugin state.
export function editorKitFor(kind: DocumentKind, books: CapabilityState = "available"): EditorKit {
  const schema = schemaForKind(kind);
  const insertable = sceneBreaksAllowed(kind, books);
  const limit = bodyLimitFor(kind, books);
  const plugins: Plugin[] = [
    history({ depth: UNDO_DEPTH, newGroupDelay: UNDO_GROUP_DELAY_MS }),
    ...editorKeymaps(schema),
    markTypingRules(schema),
    markPasteRules(schema),
    sceneBreakOptions(insertable),
    insertable ? sceneBreakTypingRule(schema) : sceneBreakPaste(schema),
    characterCount(limit),
    rootNodeCap(),
    placeholder(),
    ...(kind === "poem" ? [lumenoRhymeTint()] : []),
  ];
  return { kind, schema, sceneBreakInsertable: insertable, characterLimit: limit, plugins };
}
