/// The writer's goal: how far along it is, today's share and pace, and the form to change it.

import { useState } from "react";
import type { GoalInput, ProgressSnapshot } from "../contract";
import { GoalForm } from "./GoalForm";
import { countIn, goalPercent, paceSentence, paceState, todayShare } from "./paceWords";
import type { GoalChangeResult } from "./progressState";
import { formatNumber, unitCount } from "./progressWords";

/// What the region says after a goal change; the shell's `saySentence` accepts it.
export interface ProgressSentence {
  text: string;
  tone: "polite";
}

export interface GoalCardProps {
  snapshot: ProgressSnapshot;
  inertReason: string | null;
  setGoal(input: GoalInput): Promise<GoalChangeResult>;
  archiveGoal(): Promise<GoalChangeResult>;
  onSay(sentence: ProgressSentence): void;
}

const NO_GOAL_EXPLANATION =
  "A goal here counts itself as you write. Pick what you want to add up — words, lines, stanzas, or whole new pieces — and the desk works out today's share from what is left and how many days you have kept for writing.";

export function GoalCard({ snapshot, inertReason, setGoal, archiveGoal, onSay }: GoalCardProps) {
  const [formOpen, setFormOpen] = useState(false);
  // A fresh key after each saved change starts the next form from the new goal.
  const [formKey, setFormKey] = useState(0);
  const { goal, dailyTarget } = snapshot;
  const pace = paceState(snapshot);

  const settled = (text: string) => (result: GoalChangeResult) => {
    if (result.ok) {
      onSay({ text, tone: "polite" });
      setFormOpen(false);
      setFormKey((key) => key + 1);
    }
    return result;
  };
  const submit = (input: GoalInput) => setGoal(input).then(settled("Goal saved."));
  const archive = () => archiveGoal().then(settled("Goal put aside."));

  // A goal without a daily target (the service had none to give today) is still the writer's
  // goal: it shows with its figures, and only today's share is unknown.
  if (goal === null) {
    return (
      <section className="card progress-card progress-goal" aria-label="Writing goal">
        <span className="label">No goal set</span>
        <p className="progress-card__detail">{NO_GOAL_EXPLANATION}</p>
        <GoalForm key={formKey} goal={null} today={snapshot.today} submitLabel="Set the goal →" inertReason={inertReason} onSubmit={submit} />
      </section>
    );
  }

  const percent = goalPercent(snapshot.goalProgress, goal.target);
  const sentence = paceSentence(snapshot);
  return (
    <section className="card progress-card progress-goal" aria-label="Writing goal">
      <div className="progress-goal__head">
        <span className="label">{goal.cadence === "weekly" ? "This week" : "Goal"}</span>
        <span className="badge">{pace === "done" ? "Target met" : `${percent}% of the way`}</span>
      </div>
      <p className="progress-goal__figure">
        {unitCount(goal.unit, snapshot.goalProgress)} <span className="progress-goal__of">of</span> {formatNumber(goal.target)}
      </p>
      <div
        className="progress-gauge"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        aria-label={`${percent} percent of the target`}
      >
        <div className="progress-gauge__fill" style={{ width: `${percent}%` }} />
      </div>
      <dl className="progress-figures">
        <div className="progress-figure">
          <dt className="label">Today</dt>
          <dd>{pace === null || dailyTarget === null ? "—" : todayShare(pace, goal.unit, dailyTarget.perDay)}</dd>
        </div>
        <div className="progress-figure">
          <dt className="label">Written today</dt>
          <dd>{unitCount(goal.unit, countIn(snapshot.todayCounts, goal.unit))}</dd>
        </div>
        <div className="progress-figure">
          <dt className="label">Left to go</dt>
          <dd>{unitCount(goal.unit, dailyTarget === null ? Math.max(0, goal.target - snapshot.goalProgress) : dailyTarget.remaining)}</dd>
        </div>
      </dl>
      {sentence !== null && <p className="progress-card__detail">{sentence}</p>}
      <button type="button" className="text-button" aria-expanded={formOpen} onClick={() => setFormOpen((open) => !open)}>
        Change the goal
      </button>
      {formOpen && (
        <GoalForm
          key={formKey}
          goal={goal}
          today={snapshot.today}
          submitLabel="Replace the goal →"
          inertReason={inertReason}
          onSubmit={submit}
          onArchive={archive}
        />
      )}
    </section>
  );
}
