/// The context that carries `ProgressState`.

import { createContext } from "react";
import { UNPROVIDED_PROGRESS, type ProgressState } from "./progressState";

export const ProgressContext = createContext<ProgressState>(UNPROVIDED_PROGRESS);
