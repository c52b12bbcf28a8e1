/// An arc desk whose replies the test hands out one by one, with a trace of the calls made.

import type { ArcOverview, ArcReportReply, ArcRequestReply } from "../../../contract";
import type { ArcDesk } from "../ArcProvider";
import { HeldReplies } from "../../../testing/heldReplies";

export class FakeArcDesk extends HeldReplies implements ArcDesk {
  getArcOverview(): Promise<ArcOverview> {
    return this.hold("overview");
  }

  requestArc(): Promise<ArcRequestReply> {
    return this.hold("request");
  }

  getArcReport(reportId: number): Promise<ArcReportReply> {
    return this.hold(`report:${reportId}`);
  }
}
