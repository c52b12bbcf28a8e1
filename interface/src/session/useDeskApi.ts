/// The access point to the session's desk client.

import { useContext } from "react";
import { DeskApiContext } from "./accountContext";
import type { DeskApiClient } from "./deskApiClient";

export function useDeskApi(): DeskApiClient {
  const value = useContext(DeskApiContext);
  if (value === null) throw new Error("useDeskApi must be used inside <AccountProvider>");
  return value;
}
