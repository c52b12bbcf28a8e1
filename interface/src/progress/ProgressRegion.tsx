/// The progress region of the library home: the run, the goal, the week's note and the strip.

import { useEffect, useId, useRef } from "react";
import type { GoalInput } from "../contract";
import { EightWeekStrip } from "./EightWeekStrip";
import { GoalCard, type ProgressSentence } from "./GoalCard";
import { InsightCard } from "./InsightCard";
import type { GoalChangeResult } from "./progressState";
import { jumpToRegion } from "./regionFocus";
import type { ProgressRegionView } from "./regionView";
import { StreakCard } from "./StreakCard";

export interface ProgressRegionProps {
  view: ProgressRegionView;
  setGoal(input: GoalInput): Promise<GoalChangeResult>;
  archiveGoal(): Promise<GoalChangeResult>;
  /// The shell's `saySentence`.
  onSay(sentence: ProgressSentence): void;
  /// The shell's region-focus token while it names this region; each new token is a new jump.
  focusToken: number | null;
}

export function ProgressRegion({ view, setGoal, archiveGoal, onSay, focusToken }: ProgressRegionProps) {
  const headingId = useId();
  const regionRef = useRef<HTMLElement>(null);

  useEffect(() => {
    if (focusToken !== null && regionRef.current) jumpToRegion(regionRef.current);
  }, [focusToken]);

  if (view.kind === "hidden") return null;
  if (view.kind === "soon") {
    return (
      <section ref={regionRef} tabIndex={-1} className="progress-region progress-region--soon" aria-labelledby={headingId}>
        <h2 id={headingId} className="visually-hidden">
          Writing progress
        </h2>
        <p className="meta">Soon</p>
      </section>
    );
  }

  const { snapshot, inertReason } = view;
  return (
    <section ref={regionRef} tabIndex={-1} className="progress-region" aria-labelledby={headingId}>
      <h2 id={headingId} className="visually-hidden">
        Writing progress
      </h2>
      <div className="progress-region__streak">
        <StreakCard snapshot={snapshot} />
      </div>
      <div className="progress-region__goal">
        <GoalCard snapshot={snapshot} inertReason={inertReason} setGoal={setGoal} archiveGoal={archiveGoal} onSay={onSay} />
      </div>
      <div className="progress-region__readings">
        {snapshot.insight && <InsightCard insight={snapshot.insight} />}
        <EightWeekStrip weeks={snapshot.last8Weeks} unit={snapshot.goal?.unit ?? "words"} />
      </div>
    </section>
  );
}
