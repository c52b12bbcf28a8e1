/// The reports controller of the open draft; the idle default outside `ReportsProvider`.

import { useContext } from "react";
import { ReportsContext } from "./reportsContext";
import type { ReportsController } from "./reportsController";

export function useReports(): ReportsController {
  return useContext(ReportsContext);
}
