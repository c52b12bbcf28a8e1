/// The export flow the app shell hands the book page: the save dialog, the fetch and the write.

import { createContext } from "react";
import type { RunExport } from "../../desktop/export";

/// The export flow of this shell; without one the book page offers no export.
export const BookExportContext = createContext<RunExport | null>(null);
