/// The file name an export reply suggests.

const FILENAME_PARAM = /filename\*?=(?:utf-8'')?"?([^";]*)/i;

/// The file name of a Content-Disposition header value, percent-decoded as UTF-8, or null.
/// Whichever of `filename*` and `filename` comes first wins; a run that does not decode is
/// returned as written, since a name with a stray "%" is still the name the service chose.
export function filenameFromContentDisposition(value: string | null | undefined): string | null {
  if (value === null || value === undefined || value === "") return null;
  const run = FILENAME_PARAM.exec(value)?.[1];
  if (run === undefined || run === "") return null;
  try {
    return decodeURIComponent(run);
  } catch {
    // A malformed escape: keep the name exactly as the service wrote it.
    return run;
  }
}
