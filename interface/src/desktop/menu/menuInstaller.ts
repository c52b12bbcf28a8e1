/// Turns a `MenuModel` into the shell's native menu: a rebuild only when the shape changes,
/// otherwise one native call per changed text, enabled state or check mark. Every install runs
/// through the page's one queue, so no two installs interleave their native calls.

import type { CommandBus } from "../commandBus";
import type { CommandId } from "../commandIds";
import type { MenuModel } from "./menuModel";
import type { MenuPort, NativeItemHandle, NativeMenuRef } from "./menuPort";
import { menuItemsById, menuShape } from "./menuShape";
import type { MenuUpdateQueue } from "./menuUpdateQueue";

/// What was last applied to one native item.
interface AppliedItem {
  text: string;
  enabled: boolean;
  checked: boolean | undefined;
}

/// The menu of this page as last applied; none before the first install.
export interface InstalledMenu {
  shape: string;
  menu: NativeMenuRef;
  items: Map<string, AppliedItem>;
  /// Found once after a build; null until then.
  handles: Map<string, NativeItemHandle> | null;
}

interface Submission {
  bus: CommandBus | null;
  model: MenuModel;
}

export class MenuInstaller {
  #installed: InstalledMenu | null = null;
  #bus: CommandBus | null = null;
  #latest: Submission | null = null;
  readonly #port: MenuPort;
  readonly #queue: MenuUpdateQueue;
  readonly #report: (error: Error) => void;

  /// `report` hears the failures that do not end an install (a handle-count mismatch).
  constructor(port: MenuPort, queue: MenuUpdateQueue, report: (error: Error) => void) {
    this.#port = port;
    this.#queue = queue;
    this.#report = report;
  }

  /// Queues the install of `model`, whose items run their commands on `bus` (none with null).
  submit(bus: CommandBus | null, model: MenuModel): void {
    this.#latest = { bus, model };
    this.#queue.submit(() => this.#install(bus, model));
  }

  get installed(): InstalledMenu | null {
    return this.#installed;
  }

  async #install(bus: CommandBus | null, model: MenuModel): Promise<void> {
    this.#bus = bus;
    const shape = menuShape(model);
    const items = menuItemsById(model);

    if (this.#installed === null || this.#installed.shape !== shape) {
      const menu = await this.#port.build(model, (id) => this.#click(id));
      try {
        await this.#port.setAsAppMenu(menu);
      } catch (error) {
        await this.#release(menu);
        throw error;
      }
      const previous = this.#installed?.menu ?? null;
      const applied = new Map<string, AppliedItem>();
      for (const [id, node] of items) {
        applied.set(id, { text: node.text, enabled: node.enabled, checked: node.checked });
      }
      this.#installed = { shape, menu, items: applied, handles: null };
      if (previous !== null) await this.#release(previous);
    }

    const installed = this.#installed;
    if (installed.handles === null) {
      installed.handles = await this.#port.findItems(installed.menu);
      if (installed.handles.size !== items.size) {
        this.#report(new Error(`found ${installed.handles.size} of ${items.size} menu items to update`));
      }
    }

    for (const [id, node] of items) {
      const handle = installed.handles.get(id);
      const applied = installed.items.get(id);
      if (handle === undefined || applied === undefined) continue;
      if (applied.text !== node.text) {
        await this.#port.setText(handle, node.text);
        applied.text = node.text;
      }
      if (applied.enabled !== node.enabled) {
        await this.#port.setEnabled(handle, node.enabled);
        applied.enabled = node.enabled;
      }
      if (node.checked !== undefined && applied.checked !== node.checked && handle.check) {
        await this.#port.setChecked(handle, node.checked);
        applied.checked = node.checked;
      }
    }
  }

  #click(id: string): void {
    const applied = this.#installed?.items.get(id);
    // Only ids of the installed model run; a label never decides what an item does.
    if (applied === undefined) return;
    const isCheck = applied.checked !== undefined;
    // The native item toggled its own mark before telling us.
    if (isCheck) applied.checked = !applied.checked;
    try {
      this.#bus?.run(id as CommandId);
    } finally {
      // Puts back the model's mark when the command did not change it; when it did, the app
      // shell's own install with the new state follows and replaces this one in the queue.
      if (isCheck && this.#latest !== null) this.submit(this.#latest.bus, this.#latest.model);
    }
  }

  async #release(menu: NativeMenuRef): Promise<void> {
    try {
      await this.#port.release(menu);
    } catch (error) {
      this.#report(error instanceof Error ? error : new Error(String(error)));
    }
  }
}
