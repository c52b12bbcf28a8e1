/// The card of the verdict the reports tab shows: header, body by tool, and Copy.

import { useLayoutEffect, useRef } from "react";
import type { RunDetail, Verdict } from "../../contract";
import { useCopied, systemClipboard, type WriteClipboard } from "./useCopied";
import { verdictAsText } from "./verdictAsText";
import { VerdictBody } from "./VerdictBody";
import { reviewShortWord } from "./verdictWords";

/// The verdict shown: a fresh run's (`cached` when the service replayed it) or a stored run's.
export interface ShownVerdict {
  result: Verdict | RunDetail;
  cached: boolean;
  stored: boolean;
}

export interface VerdictCardProps {
  verdict: ShownVerdict;
  /// The highest version number seen for the draft, or null.
  knownVersion: number | null;
  onDismiss: () => void;
  writeClipboard?: WriteClipboard;
}

export const EARLIER_VERSION = "About an earlier version of this draft.";

export function verdictCardLabel(result: Verdict): string {
  const word = reviewShortWord(result.tool);
  return result.versionNumber === null ? `${word} verdict` : `${word} verdict, version ${result.versionNumber}`;
}

export function VerdictCard({ verdict, knownVersion, onDismiss, writeClipboard = systemClipboard }: VerdictCardProps) {
  const { result, cached, stored } = verdict;
  const { copied, copy } = useCopied(writeClipboard);
  const card = useRef<HTMLElement>(null);
  const version = result.versionNumber;
  const earlier = version !== null && knownVersion !== null && version < knownVersion;

  // Brought into view with the least movement whenever another verdict is shown.
  useLayoutEffect(() => {
    card.current?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [result.shortId]);

  return (
    <section ref={card} className="verdict-card" aria-label={verdictCardLabel(result)}>
      <header className="verdict-card__head">
        <p className="label verdict-card__eyebrow">
          {reviewShortWord(result.tool)}
          {version !== null && <span className="badge verdict-card__version">{`v${version}`}</span>}
          {(cached || stored) && <span className="tag verdict-card__replay"> · replay</span>}
        </p>
        <button type="button" className="text-button verdict-card__dismiss" onClick={onDismiss}>
          Dismiss
        </button>
      </header>
      {earlier && <p className="meta verdict-card__earlier">{EARLIER_VERSION}</p>}
      <VerdictBody key={`${result.shortId}:${stored}`} verdict={result} />
      <footer className="verdict-card__foot">
        <button type="button" className="text-button verdict-card__copy" onClick={() => void copy(verdictAsText(result))}>
          {copied ? "Copied" : "Copy"}
        </button>
      </footer>
    </section>
  );
}
