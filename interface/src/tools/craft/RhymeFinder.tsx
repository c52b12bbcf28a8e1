/// The rhyme finder: one word in, perfect and slant rhymes out, each copied with a click.

import { useEffect, useId, useRef, useState, type FormEvent } from "react";

import type { RhymeSet } from "../../contract";
import { noRhymeSentence } from "../../editor/analysis";
import { useDeskApi } from "../../session";
import { systemClipboard } from "./clipboard";
import {
  ONE_WORD_SENTENCE,
  RHYME_CHIPS_SHOWN,
  RHYME_COPIED_MS,
  RHYME_WORD_MAX,
  rhymeFailureSentence,
  rhymeGroups,
  rhymeWord,
  type RhymeGroup,
} from "./rhymeRules";

export interface RhymeFinderProps {
  /// Why the finder cannot reach the service now, or null.
  blocked: string | null;
}

export function RhymeFinder({ blocked }: RhymeFinderProps) {
  const api = useDeskApi();
  const fieldId = useId();
  const [typed, setTyped] = useState("");
  const [looking, setLooking] = useState(false);
  const [result, setResult] = useState<RhymeSet | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [copied, setCopied] = useState<string | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (copiedTimer.current !== null) clearTimeout(copiedTimer.current);
    };
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (looking || blocked !== null) return;
    const word = rhymeWord(typed);
    if (word === null) {
      setError(ONE_WORD_SENTENCE);
      return;
    }
    setLooking(true);
    setError(null);
    api.lookupRhymes({ word }).then(
      (set) => {
        if (!mounted.current) return;
        setResult(set);
        setExpanded(new Set());
        setLooking(false);
      },
      (failure: unknown) => {
        if (!mounted.current) return;
        setError(rhymeFailureSentence(failure));
        setLooking(false);
      },
    );
  };

  const copy = (chipKey: string, word: string) => {
    const clipboard = systemClipboard();
    if (clipboard === null) return;
    clipboard.writeText(word).then(
      () => {
        if (!mounted.current) return;
        if (copiedTimer.current !== null) clearTimeout(copiedTimer.current);
        setCopied(chipKey);
        copiedTimer.current = setTimeout(() => {
          copiedTimer.current = null;
          setCopied(null);
        }, RHYME_COPIED_MS);
      },
      // A clipboard that refuses leaves the chip as it was; the writer can simply press again.
      () => undefined,
    );
  };

  const groups = result === null ? [] : rhymeGroups(result);
  const disabled = looking || blocked !== null;

  return (
    <div className="rhyme-finder">
      <form className="rhyme-finder__form" onSubmit={submit}>
        <label className="visually-hidden" htmlFor={fieldId}>
          Word to rhyme
        </label>
        <input
          id={fieldId}
          className="field__input rhyme-finder__field"
          type="text"
          maxLength={RHYME_WORD_MAX}
          placeholder="Find rhymes for…"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
        />
        <button className="btn btn--small" type="submit" disabled={disabled}>
          {looking ? "Looking…" : "Find"}
        </button>
      </form>
      {blocked !== null && <p className="meta">{blocked}</p>}
      {error !== null && (
        <p className="error-line" role="alert">
          {error}
        </p>
      )}
      {result !== null && groups.length === 0 && <p className="meta">{noRhymeSentence(result.word)}</p>}
      {groups.length > 0 && (
        <>
          <p className="meta">Click a word to copy it.</p>
          {groups.map((group) => (
            <RhymeGroupView
              key={group.key}
              group={group}
              expanded={expanded.has(group.key)}
              onExpand={() => setExpanded((prev) => new Set(prev).add(group.key))}
              copied={copied}
              onCopy={copy}
            />
          ))}
        </>
      )}
    </div>
  );
}

interface RhymeGroupViewProps {
  group: RhymeGroup;
  expanded: boolean;
  onExpand: () => void;
  copied: string | null;
  onCopy: (chipKey: string, word: string) => void;
}

function RhymeGroupView({ group, expanded, onExpand, copied, onCopy }: RhymeGroupViewProps) {
  const shown = expanded ? group.words : group.words.slice(0, RHYME_CHIPS_SHOWN);
  return (
    <section className="rhyme-group" aria-label={group.label}>
      <p className="label">{group.label}</p>
      <div className="rhyme-group__chips">
        {shown.map((word, i) => {
          // Keyed by the word: a mark on a position would pass to whatever word the next result
          // puts there.
          const chipKey = `${group.key}:${word}`;
          const isCopied = copied === chipKey;
          return (
            <button
              key={`${i}:${word}`}
              type="button"
              className={isCopied ? "rhyme-chip rhyme-chip--copied" : "rhyme-chip"}
              aria-label={isCopied ? `${word} — copied` : `Copy ${word}`}
              onClick={() => onCopy(chipKey, word)}
            >
              {isCopied ? "copied" : word}
            </button>
          );
        })}
      </div>
      {!expanded && group.words.length > RHYME_CHIPS_SHOWN && (
        <button type="button" className="text-button" onClick={onExpand}>
          Show all {group.words.length}
        </button>
      )}
    </section>
  );
}
