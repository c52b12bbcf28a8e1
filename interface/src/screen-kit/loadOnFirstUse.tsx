/// A part of the interface whose script loads on first use: the first screen's script stays
/// small, and the part says that it is loading, or that its script could not be had, instead of
/// leaving a hole (or, as a bare lazy component without a boundary would, taking the whole page
/// down with it).

import { useEffect, useState, type ComponentType, type ReactElement } from "react";
import { loadOnce } from "./loadOnce";

export interface FirstUsePart<P extends object> {
  /// Starts loading the part's script, once; a load that failed starts afresh on the next call.
  preload(): Promise<ComponentType<P>>;
  /// The part: a loading mark until its script has come, then the part itself; a sentence with
  /// "Try again" when the script could not be loaded.
  View: (props: P) => ReactElement;
}

type Shown<P> = { view: ComponentType<P> } | { failed: true } | null;

/// `label` names the part in the loading mark and the failure sentence ("the inspector").
export function loadOnFirstUse<P extends object>(label: string, load: () => Promise<ComponentType<P>>): FirstUsePart<P> {
  let loaded: ComponentType<P> | null = null;
  const preload = loadOnce(() =>
    load().then((view) => {
      loaded = view;
      return view;
    }),
  );

  function View(props: P) {
    // A part loaded before shows at once: closing and opening it again draws no loading mark.
    const [shown, setShown] = useState<Shown<P>>(() => (loaded === null ? null : { view: loaded }));
    const [attempt, setAttempt] = useState(0);
    const ready = shown !== null && "view" in shown;
    useEffect(() => {
      if (ready) return;
      let live = true;
      preload().then(
        (view) => {
          if (live) setShown({ view });
        },
        (failure: unknown) => {
          console.error(`${label} could not be loaded`, failure);
          if (live) setShown({ failed: true });
        },
      );
      return () => {
        live = false;
      };
    }, [attempt, ready]);

    if (shown === null) return <span className="busy" role="status" aria-label={`Loading ${label}`} />;
    if ("failed" in shown) {
      return (
        <p role="alert">
          {`Couldn't load ${label}.`}{" "}
          <button
            type="button"
            className="text-button"
            onClick={() => {
              setShown(null);
              setAttempt((n) => n + 1);
            }}
          >
            Try again
          </button>
        </p>
      );
    }
    const Part = shown.view;
    return <Part {...props} />;
  }

  return { preload, View };
}
