import { describe, expect, it } from "vitest";

import { EMPTY_LINK_REVEAL, linkRevealReducer, type LinkRevealAction, type LinkRevealState } from "./linkReveal";
import { REVOKE_CLOSED, revokeConfirmReducer, type RevokeConfirm, type RevokeConfirmAction } from "./revokeConfirm";

const run = (actions: LinkRevealAction[], from: LinkRevealState = EMPTY_LINK_REVEAL) => actions.reduce(linkRevealReducer, from);
const LINK = "https://lumeno.example/s/abc";
const minted = (draftId = 7): LinkRevealAction => ({ type: "minted", draftId, link: LINK, linkId: 40 });

describe("linkRevealReducer", () => {
  it.each<[string, LinkRevealAction[], unknown]>([
    ["mint starts a mint", [{ type: "mint", draftId: 7 }], { status: "minting" }],
    ["a second mint changes nothing", [minted(), { type: "mint", draftId: 7 }], { status: "revealed", link: LINK, linkId: 40, copied: false, copyFailed: false }],
    ["minted reveals", [{ type: "mint", draftId: 7 }, minted()], { status: "revealed", link: LINK, linkId: 40, copied: false, copyFailed: false }],
    ["a failed mint clears", [{ type: "mint", draftId: 7 }, { type: "mint-failed", draftId: 7 }], undefined],
    ["a failed mint leaves a reveal", [minted(), { type: "mint-failed", draftId: 7 }], { status: "revealed", link: LINK, linkId: 40, copied: false, copyFailed: false }],
    ["copied", [minted(), { type: "copy-failed", draftId: 7 }, { type: "copied", draftId: 7 }], { status: "revealed", link: LINK, linkId: 40, copied: true, copyFailed: false }],
    ["copy failed", [minted(), { type: "copied", draftId: 7 }, { type: "copy-failed", draftId: 7 }], { status: "revealed", link: LINK, linkId: 40, copied: false, copyFailed: true }],
    ["copy on a mint changes nothing", [{ type: "mint", draftId: 7 }, { type: "copied", draftId: 7 }], { status: "minting" }],
    ["hide removes a reveal", [minted(), { type: "hide", draftId: 7 }], undefined],
    ["hide leaves a mint", [{ type: "mint", draftId: 7 }, { type: "hide", draftId: 7 }], { status: "minting" }],
    ["revoking that link removes the reveal", [minted(), { type: "link-revoked", draftId: 7, linkId: 40 }], undefined],
    ["revoking another link keeps it", [minted(), { type: "link-revoked", draftId: 7, linkId: 41 }], { status: "revealed", link: LINK, linkId: 40, copied: false, copyFailed: false }],
  ])("%s", (_name, actions, entry) => {
    expect(run(actions).get(7)).toEqual(entry);
  });

  it("keeps drafts apart", () => {
    const state = run([minted(7), { type: "mint", draftId: 8 }, { type: "hide", draftId: 8 }]);
    expect([...state.keys()]).toEqual([7, 8]);
  });

  it("answers the same state when nothing changes", () => {
    const state = run([minted()]);
    expect(linkRevealReducer(state, { type: "hide", draftId: 9 })).toBe(state);
  });
});

describe("revokeConfirmReducer", () => {
  const run = (actions: RevokeConfirmAction[], from: RevokeConfirm = REVOKE_CLOSED) => actions.reduce(revokeConfirmReducer, from);
  it.each<[string, RevokeConfirmAction[], RevokeConfirm]>([
    ["ask opens", [{ type: "ask", linkId: 1 }], { asking: 1, pending: null }],
    ["keep closes", [{ type: "ask", linkId: 1 }, { type: "keep" }], { asking: null, pending: null }],
    ["revoke pends", [{ type: "ask", linkId: 1 }, { type: "revoke", linkId: 1 }], { asking: 1, pending: 1 }],
    ["ask is ignored while pending", [{ type: "revoke", linkId: 1 }, { type: "ask", linkId: 2 }], { asking: 1, pending: 1 }],
    ["keep is ignored while pending", [{ type: "revoke", linkId: 1 }, { type: "keep" }], { asking: 1, pending: 1 }],
    ["another revoke is ignored while pending", [{ type: "revoke", linkId: 1 }, { type: "revoke", linkId: 2 }], { asking: 1, pending: 1 }],
    ["revoked closes", [{ type: "revoke", linkId: 1 }, { type: "revoked" }], { asking: null, pending: null }],
    ["a failure asks again", [{ type: "revoke", linkId: 1 }, { type: "revoke-failed" }], { asking: 1, pending: null }],
    ["a failure with nothing pending keeps asking", [{ type: "ask", linkId: 3 }, { type: "revoke-failed" }], { asking: 3, pending: null }],
    ["reset closes even while pending", [{ type: "revoke", linkId: 1 }, { type: "reset" }], { asking: null, pending: null }],
  ])("%s", (_name, actions, state) => {
    expect(run(actions)).toEqual(state);
  });
});
