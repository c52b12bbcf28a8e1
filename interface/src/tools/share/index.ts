/// The share tab of the inspector: share links shown once, their activity and revocation, and
/// the moderation of readers' notes; and the app shell's store of revealed links.

export {
  EMPTY_LINK_REVEAL,
  linkRevealReducer,
  type LinkReveal,
  type LinkRevealAction,
  type LinkRevealEntry,
  type LinkRevealState,
} from "./linkReveal";
export { LinkRevealContext, LinkRevealProvider, type LinkRevealProviderProps } from "./LinkRevealProvider";
export { LinkRevealView, type LinkRevealViewProps } from "./LinkRevealView";
export { REVOKE_CLOSED, revokeConfirmReducer, type RevokeConfirm, type RevokeConfirmAction } from "./revokeConfirm";
export { PINNED_VERSION_GONE, ShareLinkRow, type ShareLinkRowProps } from "./ShareLinkRow";
export { ShareNoteRow, type ShareNoteRowProps } from "./ShareNoteRow";
export { SharePanel, type SharePanelProps } from "./SharePanel";
export {
  COPY_FAILED,
  EXPIRY_CHOICES,
  linkActivityLine,
  linksHeading,
  MINT_FAILED,
  mintErrorSentence,
  NOTE_FAILED,
  noteActions,
  noteStateLines,
  notesHeading,
  REVOKE_FAILED,
  shareGate,
  sortNotes,
  type ExpiryChoice,
  type NoteActions,
  type ReportReason,
  type ShareGate,
} from "./shareRules";
export { useLinkReveal } from "./useLinkReveal";
export { useSharePanel, type SharePanelState, type ShareApi } from "./useSharePanel";
export { createViewStamp, type ViewStamp } from "./viewStamp";
