/// One run of the service's poem analysis over the draft's saved words.

import { CraftAnalysis } from "../../contract";
import { ToolRunner, type CheckedToolResult, type ToolRunHost } from "../../session/toolRunner";

/// Runs the `analyze` tool through the tool-run protocol. The draft must be settled on the
/// service, so the analysis always describes words the service holds.
export function runAnalysis(
  host: ToolRunHost,
  options: { expectDraftId: number | null },
): Promise<CheckedToolResult<CraftAnalysis>> {
  return ToolRunner(host, {
    toolKey: "analyze",
    input: {},
    resultSchema: CraftAnalysis,
    ...(options.expectDraftId === null ? {} : { expectDraftId: options.expectDraftId }),
    flushMustSettle: true,
  });
}
