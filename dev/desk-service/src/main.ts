/// Runs the stand-in desk service for the development build: loopback only, port from
/// DESK_SERVICE_PORT (default 3022), state kept in the file DESK_SERVICE_STATE names (default
/// under the user's data folder), demo account seeded when that file is new. The control surface
/// over HTTP opens only with DESK_SERVICE_CONTROL=1. With DESK_SERVICE_READY_FD the stand-in
/// writes its address on that descriptor once it listens and closes it, so the run command hears
/// from the stand-in itself that it is ready, not from whatever else answers on the port.

import { closeSync, writeSync } from "node:fs";
import { DEMO_ACCOUNT, httpControlFromEnv, portFromEnv, readyFdFromEnv } from "./settings";
import { startDeskService } from "./service";
import { defaultStatePath } from "./state-file";

export { startDeskService } from "./service";
export type { DeskService, DeskServiceOptions } from "./service";

async function main(): Promise<void> {
  const port = portFromEnv(process.env.DESK_SERVICE_PORT);
  const readyFd = readyFdFromEnv(process.env.DESK_SERVICE_READY_FD);
  const httpControl = httpControlFromEnv(process.env.DESK_SERVICE_CONTROL);
  const stateFile = process.env.DESK_SERVICE_STATE || defaultStatePath();
  let service;
  try {
    service = await startDeskService({ port, stateFile, httpControl });
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "EADDRINUSE") throw error;
    console.error(`desk-service: port ${port} is already in use by another process; stop it and run again`);
    process.exit(1);
  }
  console.log(`desk-service: listening on ${service.url} (demo account ${DEMO_ACCOUNT.email}), state in ${stateFile}`);
  if (readyFd !== null) {
    writeSync(readyFd, `${service.url}\n`);
    closeSync(readyFd);
  }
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
