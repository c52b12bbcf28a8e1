/// A verdict's body, by the tool that gave it.

import type { Verdict } from "../../contract";
import { PoemAnalysisBody, StoryAnalysisBody } from "./AnalysisBodies";
import { PoemCheckBody, StoryCheckBody } from "./CheckBodies";
import { PoemRatingBody, StoryRatingBody } from "./RatingBodies";

export function VerdictBody({ verdict }: { verdict: Verdict }) {
  switch (verdict.tool) {
    case "poem-rater":
      return <PoemRatingBody verdict={verdict.verdict} />;
    case "story-rater":
      return <StoryRatingBody verdict={verdict.verdict} />;
    case "poem-checker":
      return <PoemCheckBody verdict={verdict.verdict} />;
    case "story-checker":
      return <StoryCheckBody verdict={verdict.verdict} />;
    case "poem-analyzer":
      return <PoemAnalysisBody verdict={verdict.verdict} />;
    case "story-analyzer":
      return <StoryAnalysisBody verdict={verdict.verdict} />;
  }
}
