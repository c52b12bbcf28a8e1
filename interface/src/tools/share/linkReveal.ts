/// The store of share links shown once: per server draft id, a mint in flight or the minted link
/// still on show. Kept in memory only — the service keeps just a fingerprint, so this is the one
/// moment the writer can copy the link, and it must never be written anywhere. Pure.

export type LinkRevealEntry =
  | { status: "minting" }
  | { status: "revealed"; link: string; linkId: number | null; copied: boolean; copyFailed: boolean };

export type LinkRevealState = ReadonlyMap<number, LinkRevealEntry>;

export type LinkRevealAction =
  | { type: "mint"; draftId: number }
  | { type: "minted"; draftId: number; link: string; linkId: number | null }
  | { type: "mint-failed"; draftId: number }
  | { type: "link-revoked"; draftId: number; linkId: number }
  | { type: "copied"; draftId: number }
  | { type: "copy-failed"; draftId: number }
  | { type: "hide"; draftId: number };

export const EMPTY_LINK_REVEAL: LinkRevealState = new Map();

function withEntry(state: LinkRevealState, draftId: number, entry: LinkRevealEntry | null): LinkRevealState {
  const next = new Map(state);
  if (entry === null) next.delete(draftId);
  else next.set(draftId, entry);
  return next;
}

/// The store after one action; the same state object when the action changes nothing.
export function linkRevealReducer(state: LinkRevealState, action: LinkRevealAction): LinkRevealState {
  const entry = state.get(action.draftId);
  switch (action.type) {
    case "mint":
      return entry === undefined ? withEntry(state, action.draftId, { status: "minting" }) : state;
    case "minted":
      return withEntry(state, action.draftId, {
        status: "revealed",
        link: action.link,
        linkId: action.linkId,
        copied: false,
        copyFailed: false,
      });
    case "mint-failed":
      return entry?.status === "minting" ? withEntry(state, action.draftId, null) : state;
    case "link-revoked":
      return entry?.status === "revealed" && entry.linkId === action.linkId ? withEntry(state, action.draftId, null) : state;
    case "copied":
      return entry?.status === "revealed" ? withEntry(state, action.draftId, { ...entry, copied: true, copyFailed: false }) : state;
    case "copy-failed":
      return entry?.status === "revealed" ? withEntry(state, action.draftId, { ...entry, copied: false, copyFailed: true }) : state;
    case "hide":
      return entry?.status === "revealed" ? withEntry(state, action.draftId, null) : state;
    default:
      return exhaustive(action);
  }
}

function exhaustive(action: never): never {
  throw new Error(`link reveal: unknown action ${JSON.stringify(action)}`);
}

export interface LinkReveal {
  state: LinkRevealState;
  send: (action: LinkRevealAction) => void;
}
