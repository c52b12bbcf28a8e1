/// Meta keys that tell the editor's plugins and surface where a transaction came from.

/// A transaction that seeds the editor from the store: not the writer's change, so the surface
/// does not report it and the character limit does not hold it back.
export const SEED_META = "seed";
/// Suppresses the editor's update announcements for a transaction.
export const PREVENT_UPDATE_META = "preventUpdate";
