/// The application menu: its model, how it is built from `MenuState`, and its installation.

export { ABOUT_TEXT, aboutMetadata, buildAppMenu, buildStartMenu } from "./buildAppMenu";
export { installAppMenu, installStartMenu, menuInstallsSettled } from "./installAppMenu";
export { MenuInstaller, type InstalledMenu } from "./menuInstaller";
export {
  AboutMetadata,
  MenuItemNode,
  MenuModel,
  MenuNode,
  MenuPredefinedNode,
  MenuState,
  MenuSubmenuNode,
  nothingOpenState,
  PREDEFINED_ITEMS,
  PredefinedItem,
  PredefinedName,
} from "./menuModel";
export type { MenuPort, NativeItemHandle, NativeMenuRef } from "./menuPort";
export { menuItemsById, menuShape } from "./menuShape";
export { MENU_STALL_MS, MenuUpdateQueue } from "./menuUpdateQueue";
export { pageMenuOptions, type MenuBuildOptions } from "./pageMenuOptions";
