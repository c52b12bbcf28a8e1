/// Goals, progress and the time zone the service counts days in.

import { DESK_CALLS, type GoalInput, type TimeZoneRequest } from "../contract";
import { progressSnapshot } from "../progress";
import { Refusal, invalid, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { accountOf, calendarDay, nextId } from "../state";

function setGoal(ctx: RequestContext) {
  const body = ctx.body as GoalInput;
  const account = accountOf(ctx.state, ctx.userId);
  const today = calendarDay(ctx.now);
  const endDate = body.endDate ?? null;
  if (body.cadence === "deadline") {
    if (endDate === null) throw invalid("a deadline goal needs an end date", { reason: "end_date_missing", field: "endDate" });
    if (endDate < today) throw invalid("the end date has passed", { reason: "end_date_past", field: "endDate" });
  }
  for (const g of account.goals) if (g.status === "active") g.status = "archived";
  const goal = {
    id: nextId(ctx.state, "goal"),
    unit: body.unit,
    cadence: body.cadence,
    target: body.target,
    startDate: today,
    endDate: body.cadence === "deadline" ? endDate : null,
    daysOff: [...new Set(body.daysOff ?? [])].sort(),
    status: "active" as const,
  };
  account.goals.push(goal);
  return json(200, { goal, snapshot: progressSnapshot(ctx.state, account, ctx.now) });
}

function archiveGoal(ctx: RequestContext) {
  const account = accountOf(ctx.state, ctx.userId);
  const goal = account.goals.find((g) => g.status === "active");
  if (goal === undefined) throw notFound("goal");
  goal.status = "archived";
  return json(200, { archived: true, snapshot: progressSnapshot(ctx.state, account, ctx.now) });
}

function setTimeZone(ctx: RequestContext) {
  const zone = (ctx.body as TimeZoneRequest).timeZone;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
  } catch {
    throw new Refusal(400, "invalid_request", "unknown time zone", { field: "timeZone" });
  }
  accountOf(ctx.state, ctx.userId).timeZone = zone;
  return json(200, { timeZone: zone });
}

export const progressRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.getProgress, (ctx) =>
    json(200, progressSnapshot(ctx.state, accountOf(ctx.state, ctx.userId), ctx.now)),
  ),
  fromCall(DESK_CALLS.setGoal, setGoal),
  fromCall(DESK_CALLS.archiveGoal, archiveGoal),
  fromCall(DESK_CALLS.setTimeZone, setTimeZone),
];
