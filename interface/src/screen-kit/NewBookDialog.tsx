/// The new-book dialog: the book's kind and title, and the button that starts it.

import { useId, useState } from "react";
import { truncateTitle, type ProjectKind } from "../contract";
import { Modal } from "./Modal";

export interface NewBookDialogProps {
  /// The book is being created: nothing can change and the dialog cannot close.
  readonly pending: boolean;
  readonly error?: string | null;
  /// Why a book cannot be created now, shown under the buttons.
  readonly blocked?: string | null;
  readonly onCreate: (kind: ProjectKind, title: string) => void;
  readonly onClose: () => void;
}

const KINDS: readonly { readonly kind: ProjectKind; readonly label: string }[] = [
  { kind: "story", label: "Prose, with chapters" },
  { kind: "poem_collection", label: "Poetry collection" },
];

/// Mount to open; every opening starts on a prose book with an empty title.
export function NewBookDialog({ pending, error, blocked, onCreate, onClose }: NewBookDialogProps) {
  const [kind, setKind] = useState<ProjectKind>("story");
  const [title, setTitle] = useState("");
  const titleId = useId();
  const canCreate = !pending && !blocked;

  return (
    <Modal
      label="New book"
      className="dialog new-book-dialog"
      scrim
      onClose={() => {
        if (!pending) onClose();
      }}
    >
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (canCreate) onCreate(kind, title.trim());
        }}
      >
        <fieldset className="new-book-dialog__kinds" disabled={pending}>
          <legend className="label">New book</legend>
          {KINDS.map((choice) => (
            <label key={choice.kind} className="new-book-dialog__kind">
              <input
                type="radio"
                name="book-kind"
                value={choice.kind}
                checked={kind === choice.kind}
                onChange={() => setKind(choice.kind)}
              />
              {choice.label}
            </label>
          ))}
        </fieldset>
        <div className="field">
          <label className="field__label" htmlFor={titleId}>
            Book title
          </label>
          <input
            id={titleId}
            className="field__input"
            type="text"
            placeholder="Untitled book"
            maxLength={200}
            value={title}
            disabled={pending}
            onChange={(event) => setTitle(truncateTitle(event.target.value))}
          />
        </div>
        {error ? (
          <p className="error-line" role="alert">
            {error}
          </p>
        ) : null}
        <div className="dialog__actions">
          <button type="submit" className="btn btn--filled" disabled={!canCreate} aria-busy={pending}>
            {pending ? <span className="busy" aria-hidden="true" /> : null}
            {pending ? "Creating…" : "Start the book"}
          </button>
          <button type="button" className="text-button" disabled={pending} onClick={onClose}>
            Cancel
          </button>
        </div>
        {blocked ? <p className="meta new-book-dialog__blocked">{blocked}</p> : null}
      </form>
    </Modal>
  );
}
