/// One version in the revisions list: its number, date and origin, its title and label when they
/// say something, the runs made on it, and its actions.

import { useId } from "react";
import type { RunList, Version } from "../../contract";
import { dayMonthTime } from "../../screen-kit";
import { originLabel, runChipWord, runsOfVersion, shownTitle, type VersionRow, type WriteGate } from "./versionRules";

export interface VersionRowViewProps {
  row: VersionRow;
  draftTitle: string;
  titleDiffers: boolean;
  runs: RunList | null;
  gate: WriteGate;
  /// The version id of the restore of this draft in flight, or null.
  restoring: number | null;
  canTakeTitle: boolean;
  onCompare: (before: Version, after: Version) => void;
  onRestore: (version: Version) => void;
  onTakeTitle: (title: string) => void;
  onOpenRun: (shortId: string) => void;
}

export function VersionRowView(props: VersionRowViewProps) {
  const { row, titleDiffers, runs, gate, restoring, canTakeTitle, onCompare, onRestore, onTakeTitle, onOpenRun } = props;
  const { version, latest, compareWith } = row;
  const titleLineId = useId();
  const n = version.versionNumber;
  return (
    <li className="version-row">
      <p className="version-row__head">
        v{n} · {dayMonthTime(version.createdAt)} · {originLabel(version.origin)}
        {latest && <span className="version-row__latest">Latest</span>}
      </p>
      {titleDiffers && (
        <p id={titleLineId} className="version-row__title">
          Called “{shownTitle(version.title)}” then
        </p>
      )}
      {version.label && <p className="version-row__label">“{version.label}”</p>}
      {runsOfVersion(runs, n).length > 0 && (
        <p className="version-row__runs">
          {runsOfVersion(runs, n).map((run, index) =>
            run.shortId !== null ? (
              <button key={index} type="button" className="version-row__chip" onClick={() => onOpenRun(run.shortId!)}>
                {runChipWord(run)}
              </button>
            ) : (
              <span key={index} className="version-row__chip">
                {runChipWord(run)}
              </span>
            ),
          )}
        </p>
      )}
      <div className="version-row__actions">
        {compareWith && (
          <button type="button" className="text-button" onClick={() => onCompare(compareWith, version)}>
            Compare with v{compareWith.versionNumber}
          </button>
        )}
        {titleDiffers && (
          <button type="button" className="text-button" disabled={!canTakeTitle} aria-describedby={titleLineId} onClick={() => onTakeTitle(version.title ?? "")}>
            Use this title
          </button>
        )}
        {!latest && (
          <button type="button" className="text-button" disabled={!gate.canWrite || restoring !== null} onClick={() => onRestore(version)}>
            {restoring === version.id ? "Restoring…" : `Restore v${n}`}
          </button>
        )}
      </div>
    </li>
  );
}
