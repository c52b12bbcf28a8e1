/// The desk's sentences about a draft the service no longer has.

export const GONE_HEADING = "Deleted forever from Lumeno";

export const GONE_TEXT = {
  heading: GONE_HEADING,
  arrival: `${GONE_HEADING}. Keep this piece as a new one, or close it.`,
  bodyUnsent:
    "Lumeno no longer has this piece, so the words on this page are only on this desk. Keep them as a new piece and Lumeno will save them. Close, and they stay on this desk, listed as deleted, until you decide.",
  bodySent: "Lumeno no longer has this piece. Keep it as a new piece, or close it and it won't be listed again.",
  conflicted: "It also had a version from another device that clashed with this one. Keeping it saves the words on this page.",
  keep: "Keep as a new piece",
  close: "Close",
  closeTooLong: "This piece is over the length limit, so it can't be closed until it's shortened.",
  failed: "That couldn't be done on this desk. Nothing was lost; try again.",
} as const;
