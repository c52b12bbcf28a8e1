/// The desk page's derived flags. Pure: the page passes the draft's state and the screen text.

export type DeskFlagInputs = {
  /// The stored body round-trips through the editor of the draft's kind.
  supported: boolean;
  syncState: string;
  bodyLimit: number;
  /// The words on screen are longer than the body limit.
  screenOverLimit: boolean;
  storedLength: number;
};

export type DeskFlags = {
  conflicted: boolean;
  locked: boolean;
  /// A conflicted draft over the limit stays editable so the writer can shorten it.
  trimming: boolean;
  readOnly: boolean;
  editableForTools: boolean;
};

export function deskFlags(input: DeskFlagInputs): DeskFlags {
  const conflicted = input.syncState === "conflict";
  const locked = conflicted || !input.supported;
  const trimming =
    conflicted && input.supported && (input.screenOverLimit || input.storedLength > input.bodyLimit);
  return {
    conflicted,
    locked,
    trimming,
    readOnly: locked && !trimming,
    editableForTools: !locked && input.supported,
  };
}
