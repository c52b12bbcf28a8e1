/// The preferences file: one key-value store file holding the record under "prefs".

import { coercePrefs, type Prefs } from "./prefs";

export const PREFS_FILE = "lumeno-prefs.json";
export const PREFS_KEY = "prefs";

/// The slice of the shell's key-value store the preferences need. Autosave is off: the file
/// changes only when `save` is asked for.
export interface KeyValueFile {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

export type OpenKeyValueFile = (name: string) => Promise<KeyValueFile>;

/// Reads the preferences, field by field; the defaults when the key is absent.
export async function loadPrefs(open: OpenKeyValueFile): Promise<Prefs> {
  const file = await open(PREFS_FILE);
  return coercePrefs(await file.get(PREFS_KEY));
}

export async function savePrefs(open: OpenKeyValueFile, prefs: Prefs): Promise<void> {
  const file = await open(PREFS_FILE);
  await file.set(PREFS_KEY, prefs);
  await file.save();
}
