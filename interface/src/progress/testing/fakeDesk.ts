/// A desk whose replies the test hands out one by one, with a trace of the calls made.

import type { ArchiveGoalReply, GoalInput, ProgressSnapshot, SetGoalReply } from "../../contract";
import type { ProgressDesk } from "../ProgressProvider";
import { HeldReplies } from "../../testing/heldReplies";

export class FakeDesk extends HeldReplies implements ProgressDesk {
  readonly sentGoals: GoalInput[] = [];

  getProgress(): Promise<ProgressSnapshot> {
    return this.hold("getProgress");
  }

  setGoal(goal: GoalInput): Promise<SetGoalReply> {
    this.sentGoals.push(goal);
    return this.hold("setGoal");
  }

  archiveGoal(): Promise<ArchiveGoalReply> {
    return this.hold("archiveGoal");
  }
}
