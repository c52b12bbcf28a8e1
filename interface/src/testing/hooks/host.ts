/// Handles on the host bindings, for journeys that check what reaches the host.

import { invoke } from "../../host/bridge";

export const hooks = { invoke };
