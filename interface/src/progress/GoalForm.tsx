/// The form that sets, replaces or puts aside the writer's goal.

import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import type { CalendarDate, Goal, GoalCadence, GoalInput, GoalUnit } from "../contract";
import { checkGoalForm, initialGoalFormValues, toggleDayOff, type GoalFormValues } from "./goalFormModel";
import { goalRefusalSentence } from "./goalRefusal";
import type { GoalChangeResult } from "./progressState";

export interface GoalFormProps {
  goal: Goal | null;
  today: CalendarDate;
  submitLabel: string;
  /// Why the form cannot send now, shown beside its buttons; null when it can.
  inertReason: string | null;
  onSubmit(input: GoalInput): Promise<GoalChangeResult>;
  /// Present only for an existing goal.
  onArchive?: () => Promise<GoalChangeResult>;
}

const UNITS: ReadonlyArray<{ unit: GoalUnit; label: string; hint: string }> = [
  { unit: "words", label: "Words", hint: "prose and poetry alike" },
  { unit: "lines", label: "Lines", hint: "for poets" },
  { unit: "stanzas", label: "Stanzas", hint: "for poets" },
  { unit: "drafts", label: "New pieces", hint: "one per piece started" },
];

const SHAPES: ReadonlyArray<{ cadence: GoalCadence; label: string }> = [
  { cadence: "deadline", label: "By a date" },
  { cadence: "weekly", label: "Every week" },
];

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"] as const;

type Busy = "set" | "archive" | null;

export function GoalForm({ goal, today, submitLabel, inertReason, onSubmit, onArchive }: GoalFormProps) {
  const id = useId();
  const [values, setValues] = useState<GoalFormValues>(() => initialGoalFormValues(goal));
  // Each refusal shown is a new one, the same sentence again too: it is brought into view and
  // announced afresh (the form may sit low in the scrolling page, its refusal below the fold).
  const [refusal, setRefusalShown] = useState<{ text: string; serial: number } | null>(null);
  const setRefusal = (text: string | null) => setRefusalShown((current) => (text === null ? null : { text, serial: (current?.serial ?? 0) + 1 }));
  const refusalRef = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    if (refusal !== null) refusalRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [refusal]);
  const [busy, setBusy] = useState<Busy>(null);
  // State updates land on the next render; the ref keeps a quick second press from sending twice.
  const busyRef = useRef<Busy>(null);
  const inert = inertReason !== null || busy !== null;
  const weekly = values.cadence === "weekly";

  const edit = (patch: Partial<GoalFormValues>) => {
    if (!inert) setValues((current) => ({ ...current, ...patch }));
  };

  async function run(kind: Exclude<Busy, null>, operation: () => Promise<GoalChangeResult>) {
    if (inertReason !== null || busyRef.current !== null) return;
    busyRef.current = kind;
    setBusy(kind);
    setRefusal(null);
    let result: GoalChangeResult;
    try {
      result = await operation();
    } catch {
      // The goal operations answer refusals rather than throw; anything else is an unclear failure.
      result = { ok: false, refusal: null };
    } finally {
      busyRef.current = null;
      setBusy(null);
    }
    if (!result.ok) setRefusal(goalRefusalSentence(result.refusal));
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    if (inert) return;
    const checked = checkGoalForm(values, today);
    if ("refusal" in checked) {
      setRefusal(goalRefusalSentence(checked.refusal));
      return;
    }
    void run("set", () => onSubmit(checked.input));
  }

  function toggleDay(day: number) {
    if (inert) return;
    const toggled = toggleDayOff(values.daysOff, day);
    if ("refusal" in toggled) {
      setRefusal(goalRefusalSentence(toggled.refusal));
      return;
    }
    setRefusal(null);
    setValues((current) => ({ ...current, daysOff: toggled.daysOff }));
  }

  const dateId = `${id}-date`;
  const dateNoteId = `${id}-date-note`;
  const dateReasonId = `${id}-date-reason`;

  return (
    <form className="goal-form" onSubmit={submit} noValidate>
      <fieldset className="goal-form__group">
        <legend className="label">Count in</legend>
        {UNITS.map(({ unit, label, hint }) => (
          <label key={unit} className="goal-form__choice">
            <input
              type="radio"
              name={`${id}-unit`}
              value={unit}
              checked={values.unit === unit}
              aria-disabled={inert || undefined}
              onChange={() => edit({ unit })}
            />
            <span>{label}</span>
            <span className="goal-form__hint"> · {hint}</span>
          </label>
        ))}
      </fieldset>

      <fieldset className="goal-form__group">
        <legend className="label">Shape</legend>
        {SHAPES.map(({ cadence, label }) => (
          <label key={cadence} className="goal-form__choice">
            <input
              type="radio"
              name={`${id}-shape`}
              value={cadence}
              checked={values.cadence === cadence}
              aria-disabled={inert || undefined}
              onChange={() => edit({ cadence })}
            />
            <span>{label}</span>
          </label>
        ))}
      </fieldset>

      <div className="goal-form__fields">
        <label className="field">
          <span className="field__label">Target</span>
          <input
            className="field__input"
            type="number"
            inputMode="numeric"
            min={1}
            max={10_000_000}
            step={1}
            value={values.target}
            readOnly={inert}
            aria-disabled={inert || undefined}
            onChange={(event) => edit({ target: event.target.value })}
          />
        </label>
        <div className="field">
          <label className="field__label" htmlFor={dateId}>
            Finish by
          </label>
          {/* A text field: the web view's date field takes no typed digits, only its calendar. */}
          <input
            id={dateId}
            className="field__input"
            type="text"
            inputMode="numeric"
            autoComplete="off"
            spellCheck={false}
            placeholder="YYYY-MM-DD"
            value={values.endDate}
            readOnly={inert || weekly}
            aria-disabled={inert || weekly || undefined}
            aria-describedby={weekly ? `${dateReasonId} ${dateNoteId}` : dateNoteId}
            onChange={(event) => {
              if (!weekly) edit({ endDate: event.target.value });
            }}
          />
          {weekly && (
            <span id={dateReasonId} className="goal-form__reason meta">
              A deadline needs "By a date".
            </span>
          )}
          <span id={dateNoteId} className="goal-form__note meta">
            A dated goal needs this. A weekly goal ignores it and starts fresh each Monday.
          </span>
        </div>
      </div>

      <fieldset className="goal-form__group">
        <legend className="label">Planned days off</legend>
        <p className="goal-form__note meta">
          A day you have chosen not to write still counts toward your run, and the target skips it rather than piling onto the next day.
        </p>
        <div className="goal-form__days">
          {WEEKDAYS.map((name, day) => (
            <button
              key={name}
              type="button"
              className="goal-form__day btn btn--small"
              aria-label={name}
              aria-pressed={values.daysOff.includes(day)}
              aria-disabled={inert || undefined}
              onClick={() => toggleDay(day)}
            >
              {name.slice(0, 3)}
            </button>
          ))}
        </div>
      </fieldset>

      <div className="goal-form__actions">
        <button type="submit" className="btn btn--filled btn--small" aria-disabled={inert || undefined}>
          {busy === "set" ? (
            <>
              <span className="busy" aria-hidden="true" />
              Setting the goal…
            </>
          ) : (
            submitLabel
          )}
        </button>
        {onArchive && (
          <button
            type="button"
            className="text-button"
            aria-disabled={inert || undefined}
            onClick={() => {
              if (!inert) void run("archive", onArchive);
            }}
          >
            {busy === "archive" && <span className="busy" aria-hidden="true" />}
            Put this goal aside
          </button>
        )}
        {inertReason !== null && <span className="goal-form__inert meta">{inertReason}</span>}
      </div>

      {refusal !== null && (
        <p key={refusal.serial} ref={refusalRef} role="alert" className="error-line goal-form__refusal">
          {refusal.text}
        </p>
      )}
    </form>
  );
}
