/// A native menu in memory that writes every call into a trace and can hold or refuse calls.

import type { MenuModel, MenuNode } from "../menuModel";
import type { MenuPort, NativeItemHandle, NativeMenuRef } from "../menuPort";

interface NativeItem {
  text: string;
  enabled: boolean;
  checked: boolean | undefined;
}

interface NativeMenu {
  items: Map<string, NativeItem>;
  onClick: (id: string) => void;
}

type Operation = "build" | "setAsAppMenu" | "findItems" | "setText" | "setEnabled" | "setChecked" | "release";

export class FakeMenuPort implements MenuPort {
  readonly trace: string[] = [];
  readonly menus = new Map<number, NativeMenu>();
  appMenu: number | null = null;
  /// Calls of these operations wait until `releaseHeld` is called.
  hold = new Set<Operation>();
  /// The next call of each listed operation fails.
  failNext = new Set<Operation>();
  /// Item ids the walk of the native menu does not find.
  hidden = new Set<string>();
  #nextRid = 1;
  #held: (() => void)[] = [];

  releaseHeld(): void {
    for (const resume of this.#held.splice(0)) resume();
  }

  /// A click as the native menu delivers it: a check item toggles its own mark first.
  click(id: string): void {
    const menu = this.menus.get(this.appMenu ?? 0);
    const item = menu?.items.get(id);
    if (!menu || !item) throw new Error(`no native item ${id}`);
    if (item.checked !== undefined) item.checked = !item.checked;
    menu.onClick(id);
  }

  /// The item as the writer would see it in the shown menu.
  shown(id: string): NativeItem | undefined {
    return this.menus.get(this.appMenu ?? 0)?.items.get(id);
  }

  async build(model: MenuModel, onClick: (id: string) => void): Promise<NativeMenuRef> {
    await this.#enter("build");
    const rid = this.#nextRid++;
    const items = new Map<string, NativeItem>();
    const walk = (nodes: readonly MenuNode[]) => {
      for (const node of nodes) {
        if (node.kind === "item") items.set(node.id, { text: node.text, enabled: node.enabled, checked: node.checked });
        else if (node.kind === "submenu") walk(node.items);
      }
    };
    walk(model);
    this.menus.set(rid, { items, onClick });
    this.trace.push(`build#${rid}`);
    return { rid };
  }

  async setAsAppMenu(menu: NativeMenuRef): Promise<void> {
    await this.#enter("setAsAppMenu");
    this.appMenu = menu.rid;
    this.trace.push(`app#${menu.rid}`);
  }

  async findItems(menu: NativeMenuRef): Promise<Map<string, NativeItemHandle>> {
    await this.#enter("findItems");
    this.trace.push(`find#${menu.rid}`);
    const out = new Map<string, NativeItemHandle>();
    for (const [id, item] of this.menus.get(menu.rid)?.items ?? []) {
      if (!this.hidden.has(id)) out.set(id, { menu, id, check: item.checked !== undefined });
    }
    return out;
  }

  async setText(handle: NativeItemHandle, text: string): Promise<void> {
    await this.#enter("setText");
    this.#item(handle).text = text;
    this.trace.push(`text:${handle.id}=${text}`);
  }

  async setEnabled(handle: NativeItemHandle, enabled: boolean): Promise<void> {
    await this.#enter("setEnabled");
    this.#item(handle).enabled = enabled;
    this.trace.push(`enabled:${handle.id}=${enabled}`);
  }

  async setChecked(handle: NativeItemHandle, checked: boolean): Promise<void> {
    await this.#enter("setChecked");
    this.#item(handle).checked = checked;
    this.trace.push(`checked:${handle.id}=${checked}`);
  }

  async release(menu: NativeMenuRef): Promise<void> {
    await this.#enter("release");
    this.menus.delete(menu.rid);
    this.trace.push(`release#${menu.rid}`);
  }

  #item(handle: NativeItemHandle): NativeItem {
    const item = this.menus.get(handle.menu.rid)?.items.get(handle.id);
    if (!item) throw new Error(`stale handle ${handle.id}`);
    return item;
  }

  async #enter(operation: Operation): Promise<void> {
    if (this.hold.has(operation)) await new Promise<void>((resume) => this.#held.push(resume));
    if (this.failNext.delete(operation)) throw new Error(`${operation} refused`);
  }
}
