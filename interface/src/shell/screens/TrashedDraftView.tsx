/// A draft that is in Trash, as its desk route shows it: its words, read-only, and a way back.

import { useNavigate } from "react-router-dom";
import { docToText } from "../../contract";
import type { LocalDocument } from "../../writing-core";
import { useEngine } from "../../writing-core/provider";
import { TRASH_TEXT, displayTitle, trashWord } from "../../screen-kit";
import { useTrash } from "../library";
import { useShellContext } from "../../screen-kit/shellContext";
import { StatusLine } from "../../screen-kit/status";

const NEEDS_CONNECTION = "Needs a connection";

export function TrashedDraftView({ draft }: { readonly draft: LocalDocument }) {
  const shell = useShellContext();
  const { online } = useEngine();
  const trash = useTrash();
  const navigate = useNavigate();
  const word = trashWord(draft.kind, draft.projectId !== null);
  return (
    <main className="trashed-draft" aria-labelledby="trashed-draft-heading">
      <div className="trashed-draft__body">
        <h1 id="trashed-draft-heading">{displayTitle(draft)}</h1>
        <p>
          {TRASH_TEXT.inTrashLead(word)} <span className="meta">{TRASH_TEXT.unsentMarker}</span>
        </p>
        <div className="trashed-draft__actions">
          <button
            type="button"
            className="btn"
            disabled={!online || shell.trash.busy || draft.id === null}
            title={online ? undefined : NEEDS_CONNECTION}
            onClick={() => shell.trash.restore(draft)}
          >
            {TRASH_TEXT.restore}
          </button>
          {trash.served ? (
            <button type="button" className="text-button" onClick={() => navigate("/trash")}>
              See Trash
            </button>
          ) : null}
          {online ? null : <span className="meta">{NEEDS_CONNECTION}</span>}
        </div>
        <hr />
        <div className="read-only-text trashed-draft__text">{docToText(draft.contentJson)}</div>
      </div>
      <StatusLine sentence={shell.sentence} online={online} />
    </main>
  );
}
