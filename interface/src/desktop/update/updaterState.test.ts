import { describe, expect, it } from "vitest";

import { updateNoticeView } from "./updateNotice";
import { updaterStep, type UpdaterAction, type UpdaterPhase } from "./updaterState";

const idle: UpdaterPhase = { phase: "idle" };
const checkingAuto: UpdaterPhase = { phase: "checking", manual: false };
const checkingManual: UpdaterPhase = { phase: "checking", manual: true };
const downloadingAuto: UpdaterPhase = { phase: "downloading", version: "1.1.0", manual: false };
const downloadingManual: UpdaterPhase = { phase: "downloading", version: "1.1.0", manual: true };
const ready: UpdaterPhase = { phase: "ready", version: "1.1.0", deferred: false };
const deferred: UpdaterPhase = { phase: "ready", version: "1.1.0", deferred: true };
const installing: UpdaterPhase = { phase: "installing", version: "1.1.0" };
const current: UpdaterPhase = { phase: "current" };
const failed: UpdaterPhase = { phase: "failed" };
const ALL: UpdaterPhase[] = [idle, checkingAuto, checkingManual, downloadingAuto, downloadingManual, ready, deferred, installing, current, failed];

const manualCheck: UpdaterAction = { type: "check", manual: true };
const autoCheck: UpdaterAction = { type: "check", manual: false };

describe("updaterStep", () => {
  // [from, action, to]; every pair not listed leaves the state unchanged.
  const moves: Array<[UpdaterPhase, UpdaterAction, UpdaterPhase]> = [
    [idle, autoCheck, checkingAuto],
    [idle, manualCheck, checkingManual],
    [current, manualCheck, checkingManual],
    [current, autoCheck, checkingAuto],
    [failed, manualCheck, checkingManual],
    [failed, autoCheck, checkingAuto],
    [deferred, manualCheck, ready],
    [checkingAuto, { type: "none" }, idle],
    [checkingManual, { type: "none" }, current],
    [checkingAuto, { type: "found", version: "1.1.0" }, downloadingAuto],
    [checkingManual, { type: "found", version: "1.1.0" }, downloadingManual],
    [downloadingAuto, { type: "downloaded" }, ready],
    [downloadingManual, { type: "downloaded" }, ready],
    [checkingAuto, { type: "failed" }, idle],
    [checkingManual, { type: "failed" }, failed],
    [downloadingAuto, { type: "failed" }, idle],
    [downloadingManual, { type: "failed" }, failed],
    [ready, { type: "install" }, installing],
    [deferred, { type: "install" }, installing],
    [installing, { type: "install-failed" }, ready],
    [ready, { type: "later" }, deferred],
    [current, { type: "dismiss" }, idle],
    [failed, { type: "dismiss" }, idle],
  ];
  const actions: UpdaterAction[] = [
    autoCheck,
    manualCheck,
    { type: "none" },
    { type: "found", version: "2.0.0" },
    { type: "downloaded" },
    { type: "failed" },
    { type: "install" },
    { type: "install-failed" },
    { type: "later" },
    { type: "dismiss" },
  ];

  it.each(moves.map(([from, action, to]) => [`${JSON.stringify(from)} + ${JSON.stringify(action)}`, from, action, to] as const))(
    "%s",
    (_name, from, action, to) => {
      expect(updaterStep(from, action)).toEqual(to);
    },
  );

  it("leaves every unlisted pair unchanged", () => {
    for (const from of ALL) {
      for (const action of actions) {
        const listed = moves.find(
          ([f, a]) =>
            JSON.stringify(f) === JSON.stringify(from) &&
            a.type === action.type &&
            (a.type !== "check" || action.type !== "check" || a.manual === action.manual),
        );
        if (listed) continue;
        expect(updaterStep(from, action), `${JSON.stringify(from)} + ${JSON.stringify(action)}`).toEqual(from);
      }
    }
  });

  it("an automatic check never brings a deferred notice back", () => {
    expect(updaterStep(deferred, autoCheck)).toEqual(deferred);
  });
});

describe("updateNoticeView", () => {
  const readyNotice = { kind: "ready", text: "A new version of Lumeno is ready.", version: "1.1.0" };
  const cases: Array<[string, UpdaterPhase, boolean, unknown]> = [
    ["ready", ready, false, { ...readyNotice, installing: false }],
    ["ready while words wait to be sent", ready, true, null],
    ["ready after Later", deferred, false, null],
    ["installing", installing, false, { ...readyNotice, installing: true }],
    ["installing while words wait to be sent", installing, true, { ...readyNotice, installing: true }],
    ["up to date", current, false, { kind: "said", text: "Lumeno is up to date.", tone: "polite" }],
    ["failed", failed, true, { kind: "said", text: "Lumeno couldn't check for updates. Try again later.", tone: "alert" }],
    ["idle", idle, false, null],
    ["checking by hand", checkingManual, false, null],
    ["downloading", downloadingManual, false, null],
  ];
  it.each(cases)("%s", (_name, state, holdReady, expected) => {
    expect(updateNoticeView(state, holdReady)).toEqual(expected);
  });
});
