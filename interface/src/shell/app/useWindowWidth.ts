/// The window's inner width, followed on every resize.

import { useEffect, useState } from "react";

import { DEFAULT_WINDOW_WIDTH } from "./layout";

function currentWidth(): number {
  return typeof window === "undefined" || !window.innerWidth ? DEFAULT_WINDOW_WIDTH : window.innerWidth;
}

export function useWindowWidth(): number {
  const [width, setWidth] = useState(currentWidth);
  useEffect(() => {
    const onResize = () => setWidth(currentWidth());
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return width;
}
