/// The account with its capability words, and the paper preference the desk reports.

import { DESK_CALLS, type ServerPreferencesUpdate } from "../contract";
import { json } from "../reply";
import { type RouteSpec, fromCall } from "../route";
import { type AccountRecord, accountOf, iso } from "../state";

function preferences(account: AccountRecord) {
  return { paper: account.paper, updatedAt: account.paperUpdatedAt === null ? null : iso(account.paperUpdatedAt) };
}

export const accountRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.getAccount, (ctx) => {
    const account = accountOf(ctx.state, ctx.userId);
    return json(200, {
      apiCapabilities: [...account.capabilities],
      serverTime: iso(ctx.now),
      preferences: preferences(account),
    });
  }),
  fromCall(DESK_CALLS.setPreferences, (ctx) => {
    const body = ctx.body as ServerPreferencesUpdate;
    const account = accountOf(ctx.state, ctx.userId);
    if (body.paper !== undefined) {
      account.paper = body.paper;
      account.paperUpdatedAt = ctx.now;
    }
    return json(200, preferences(account));
  }),
];
