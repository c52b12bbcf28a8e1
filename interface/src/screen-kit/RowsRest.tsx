/// The stand-in for the rows of a long list not rendered yet (see useRowsNearView.ts): it keeps
/// their height for the scroll bar, and its focus stop keeps their place in the keyboard's order.

import type { Ref } from "react";
import type { RowsNearView } from "./useRowsNearView";

export function RowsRest({ ref, className, rows }: { ref: Ref<HTMLLIElement>; className: string; rows: RowsNearView }) {
  return (
    <li ref={ref} className={className} data-rows-rest="" aria-hidden="true" style={{ height: rows.restHeight }}>
      <span className="rows-rest__stop" tabIndex={0} onFocus={rows.onRestFocus} />
    </li>
  );
}
