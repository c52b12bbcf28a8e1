/// The device pages' way out to the public site, through the shell's opener binding.

import { useCallback } from "react";

import { useHostBindings } from "../../host/bindings";
import { openPublicPath } from "./publicSite";

/// Opens a public-site path in the browser; answers whether the browser was asked.
export function usePublicPathOpener(): (path: string | null) => Promise<boolean> {
  const bindings = useHostBindings();
  return useCallback(
    (path) =>
      openPublicPath(path, async (url) => {
        const opener = await bindings.opener();
        await opener.openUrl(url);
      }),
    [bindings],
  );
}
