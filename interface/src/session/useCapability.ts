/// The state of one capability word for the current account.

import type { CapabilityState } from "./accountState";
import { useAccount } from "./useAccount";

export function useCapability(word: string): CapabilityState {
  return useAccount().capability(word);
}
