/// The access point to the account and its capabilities.

import { useContext } from "react";
import { AccountContext, type AccountValue } from "./accountContext";

export function useAccount(): AccountValue {
  const value = useContext(AccountContext);
  if (value === null) throw new Error("useAccount must be used inside <AccountProvider>");
  return value;
}
