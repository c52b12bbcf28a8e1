/// Typed binding over the host's save dialog. The path the writer chooses is the one place the
/// file-system facility will then write to.
import { z } from "zod";

import { invoke } from "./bridge";

export const SaveDialogFilter = z.strictObject({
  name: z.string().min(1),
  /// Without the dot, letters and digits only: "docx".
  extensions: z.array(z.string().regex(/^[A-Za-z0-9]+$/)).min(1),
});
export type SaveDialogFilter = z.infer<typeof SaveDialogFilter>;

export const SaveDialogOptions = z.strictObject({
  /// A file name, or an absolute path ending in one.
  defaultPath: z.string().min(1).optional(),
  filters: z.array(SaveDialogFilter).optional(),
});
export type SaveDialogOptions = z.infer<typeof SaveDialogOptions>;

const ChosenPath = z.string().min(1).nullable();

/// Shows the save dialog; resolves to the chosen path, or null when the writer cancels.
/// Rejects with `HostCallError` ("dialog_busy", "dialog_failed", ...).
export async function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  return ChosenPath.parse(await invoke("dialog|save", SaveDialogOptions.parse(options)));
}
