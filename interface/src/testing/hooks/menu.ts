/// Handles on the application menu, for the menu journey: the menu installed on a bus of
/// counting handlers, with the in-window shortcut listener on the same bus as the app shell
/// wires it, so a journey can tell how often a key or a menu item ran each command.

import { CommandBus } from "../../desktop/commandBus";
import { isCommandId, type CommandId } from "../../desktop/commandIds";
import { installAppMenu, menuInstallsSettled, nothingOpenState, type MenuState } from "../../desktop/menu";
import { handleShortcut } from "../../desktop/shortcuts";

const runs: Record<string, number> = {};
let bus: CommandBus | null = null;

const openDraftState: MenuState = {
  ...nothingOpenState("light"),
  hasOpenDocument: true,
  newItems: { newPoem: true, newStory: true, newProject: true },
};

/// Installs the application menu of an open draft whose commands `ids` count their runs.
async function installCountingMenu(ids: string[]): Promise<void> {
  if (bus === null) {
    bus = new CommandBus();
    const listening = bus;
    window.addEventListener("keydown", (event) => void handleShortcut(listening, event));
  }
  const handlers: Partial<Record<CommandId, () => void>> = {};
  for (const id of ids.filter(isCommandId)) handlers[id] = () => void (runs[id] = (runs[id] ?? 0) + 1);
  bus.register(handlers);
  installAppMenu(bus, openDraftState);
  await menuInstallsSettled();
}

export const hooks = {
  installCountingMenu,
  commandRuns: () => ({ ...runs }),
};
