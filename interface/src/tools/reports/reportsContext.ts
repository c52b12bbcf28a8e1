/// The context `ReportsProvider` fills; outside it views get the idle default controller.

import { createContext } from "react";
import { DEFAULT_REPORTS, type ReportsController } from "./reportsController";

export const ReportsContext = createContext<ReportsController>(DEFAULT_REPORTS);
