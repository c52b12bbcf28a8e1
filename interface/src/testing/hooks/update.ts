/// Handles on the update flow, for the update journey: the real controller over the real shell
/// bindings. The interface of a development build never checks by itself, so the journey starts
/// the check and the restart through these.

import { hostUpdateApi } from "../../desktop/update/updateApi";
import { createUpdateController } from "../../desktop/update/updateController";
import { INITIAL_UPDATER_PHASE, updaterStep, type UpdaterPhase } from "../../desktop/update/updaterState";

let phase: UpdaterPhase = INITIAL_UPDATER_PHASE;
const phases: string[] = [];
const controller = createUpdateController(hostUpdateApi(), (action) => {
  phase = updaterStep(phase, action);
  phases.push(phase.phase);
});

/// A manual check, downloaded and verified when it finds something; resolves to the phase it ends in.
async function updateCheck(): Promise<UpdaterPhase> {
  await controller.run(true);
  return phase;
}

/// "Restart to update". Returns at once: a successful restart never answers, the page goes.
function updateRestart(): void {
  void controller.restart(async () => undefined);
}

/// Every phase the flow went through.
function updatePhases(): string[] {
  return phases;
}

export const hooks = { updateCheck, updateRestart, updatePhases };
