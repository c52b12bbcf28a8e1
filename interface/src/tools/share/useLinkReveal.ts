/// The access point to the app shell's link-reveal store.

import { useContext } from "react";

import type { LinkReveal } from "./linkReveal";
import { LinkRevealContext } from "./LinkRevealProvider";

export function useLinkReveal(): LinkReveal {
  const value = useContext(LinkRevealContext);
  if (value === null) throw new Error("useLinkReveal must be used inside <LinkRevealProvider>");
  return value;
}
