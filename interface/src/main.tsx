/// The interface's entry: blocks the reload keys, finds the document's root element and mounts
/// the interface in it.
import { StrictMode, useEffect } from "react";
import { createRoot } from "react-dom/client";
import "../../assets/styles/index.css";
import { blockReloadKeys } from "./desktop/reloadKeys";
import "./host/bridge";
import { HostBindingsProvider } from "./host/bindings";
import { AppRoutes } from "./shell/AppRoutes";
import { installPageHooks } from "./testing/pageHooks";

export const MISSING_ROOT = "index.html is missing #root";

/// Marks the document once the interface has painted its first screen; the end-to-end harness
/// waits for this instead of the load event, which fires before the interface has booted.
function ReadyMark() {
  useEffect(() => {
    document.documentElement.dataset.ready = "true";
  }, []);
  return null;
}

blockReloadKeys(window);

// Compiled out (with the module behind it) unless the bundle is built for a test-hook host.
if (import.meta.env.VITE_LUMENO_TEST_HOOKS === "1") installPageHooks();

const root = document.getElementById("root");
if (!root) throw new Error(MISSING_ROOT);

createRoot(root).render(
  <StrictMode>
    <HostBindingsProvider>
      <AppRoutes />
      <ReadyMark />
    </HostBindingsProvider>
  </StrictMode>,
);
