/// Goals, runs and the eight-week strip of the library home, and the read throttle the writer's
/// arc shares.

export { EightWeekStrip, type EightWeekStripProps } from "./EightWeekStrip";
export { GoalCard, type GoalCardProps, type ProgressSentence } from "./GoalCard";
export { GoalForm, type GoalFormProps } from "./GoalForm";
export { canGoProgress, goProgressStep, NOTHING_TO_SHOW_YET, type GoProgressStep } from "./goProgress";
export { checkGoalForm, initialGoalFormValues, toggleDayOff, type GoalFormValues } from "./goalFormModel";
export { GOAL_REFUSAL_FALLBACK, goalRefusalOf, goalRefusalSentence } from "./goalRefusal";
export { InsightCard } from "./InsightCard";
export { countIn, goalPercent, paceSentence, paceState, todayShare, type PaceState } from "./paceWords";
export { ProgressContext } from "./progressContext";
export { ProgressProvider, type ProgressDesk, type ProgressProviderProps } from "./ProgressProvider";
export { ProgressRegion, type ProgressRegionProps } from "./ProgressRegion";
export { UNPROVIDED_PROGRESS, type GoalChangeResult, type ProgressState } from "./progressState";
export { calendarNoon, dayCount, formatCalendarDate, formatNumber, unitCount, unitPlural, weekLabel } from "./progressWords";
export { createReadThrottle, READ_MIN_INTERVAL_MS, type ReadThrottle, type ReadThrottleOptions } from "./readThrottle";
export { REGION_SCROLL_MARGIN } from "./regionFocus";
export { NEEDS_CONNECTION, nothingRecorded, progressRegionView, type ProgressRegionView } from "./regionView";
export { StreakCard } from "./StreakCard";
export { streakHeadline, type StreakWords } from "./streakWords";
export { useProgress } from "./useProgress";
