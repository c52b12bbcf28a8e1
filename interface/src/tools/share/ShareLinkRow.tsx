/// One share link of the draft: its version, activity and reference, and the two-step revoke.

import { useEffect, useRef } from "react";

import type { ShareLink } from "../../contract";
import type { RevokeConfirm } from "./revokeConfirm";
import { linkActivityLine, shareDate, type ShareGate } from "./shareRules";

export const PINNED_VERSION_GONE =
  "The version this link was pinned to is no longer on file, so the page reads as missing to anyone who opens it. Revoke it and mint a fresh link when you are ready.";

export interface ShareLinkRowProps {
  link: ShareLink;
  gate: ShareGate;
  confirm: RevokeConfirm;
  revokeError: string | null;
  onAsk: (linkId: number) => void;
  onKeep: () => void;
  onRevoke: (linkId: number) => void;
}

export function ShareLinkRow({ link, gate, confirm, revokeError, onAsk, onKeep, onRevoke }: ShareLinkRowProps) {
  const asking = confirm.asking === link.id;
  const pending = confirm.pending === link.id;
  const live = link.revokedAt === null;
  const revokeButton = useRef<HTMLButtonElement>(null);
  const group = useRef<HTMLDivElement>(null);
  const wasAsking = useRef(asking);
  const referenceLabel = `Revoke link reference ${link.id}`;

  useEffect(() => {
    if (asking && !wasAsking.current) group.current?.focus();
    if (!asking && wasAsking.current) revokeButton.current?.focus();
    wasAsking.current = asking;
  }, [asking]);

  return (
    <li className="share-link">
      <p className="share-link__title">
        <span>{link.versionNumber === null ? "Pinned copy" : `Version ${link.versionNumber}`}</span>{" "}
        <span className="meta">shared {shareDate(link.createdAt)}</span>
      </p>
      {!live ? (
        <p className="meta">Revoked {shareDate(link.revokedAt ?? "")}</p>
      ) : (
        !asking && (
          <button
            ref={revokeButton}
            type="button"
            className="text-button share-link__revoke"
            aria-label={referenceLabel}
            disabled={!gate.canAct}
            onClick={() => onAsk(link.id)}
          >
            Revoke
          </button>
        )
      )}
      <p className="meta share-link__activity">{linkActivityLine(link)}</p>
      <p className="meta">Link reference #{link.id} — the address itself is not recoverable</p>
      {live && link.pinnedVersionMissing && <p className="share-link__missing">{PINNED_VERSION_GONE}</p>}
      {asking && (
        <div ref={group} className="share-link__confirm" role="group" aria-label={referenceLabel} tabIndex={-1}>
          <p>Take this link down?</p>
          <button type="button" className="btn btn--small" disabled={pending} onClick={() => onRevoke(link.id)}>
            {pending ? "Revoking…" : "Yes, revoke"}
          </button>
          <button type="button" className="btn btn--small" disabled={pending} onClick={onKeep}>
            Keep it live
          </button>
        </div>
      )}
      {revokeError !== null && (
        <p className="error-line" role="alert">
          {revokeError}
        </p>
      )}
    </li>
  );
}
