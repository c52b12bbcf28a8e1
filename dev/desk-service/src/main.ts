/// Runs the stand-in desk service for the development build: loopback only, port from
/// DESK_SERVICE_PORT (default 3022), state kept in the file DESK_SERVICE_STATE names (default
/// under the user's data folder), demo account seeded when that file is new.

import { DEMO_ACCOUNT, portFromEnv } from "./settings";
import { startDeskService } from "./service";
import { defaultStatePath } from "./state-file";

export { startDeskService } from "./service";
export type { DeskService, DeskServiceOptions } from "./service";

async function main(): Promise<void> {
  const stateFile = process.env.DESK_SERVICE_STATE || defaultStatePath();
  const service = await startDeskService({ port: portFromEnv(process.env.DESK_SERVICE_PORT), stateFile });
  console.log(`desk-service: listening on ${service.url} (demo account ${DEMO_ACCOUNT.email}), state in ${stateFile}`);
  const stop = () => {
    service.close().then(() => process.exit(0), () => process.exit(1));
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((error: unknown) => {
    console.error("desk-service: failed to start", error);
    process.exit(1);
  });
}
