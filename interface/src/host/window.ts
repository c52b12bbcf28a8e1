/// Typed bindings over the host's window facility for the window "main". Positions and sizes
/// are physical pixels. Position calls fail on displays that do not let an application place
/// its window (Wayland); callers treat that as "leave it where it is".
import { z } from "zod";

import { invoke, listen } from "./bridge";

export const PhysicalPosition = z.object({ x: z.number(), y: z.number() });
export type PhysicalPosition = z.infer<typeof PhysicalPosition>;
export const PhysicalSize = z.object({ width: z.number(), height: z.number() });
export type PhysicalSize = z.infer<typeof PhysicalSize>;
export const Monitor = z.object({
  name: z.string().nullable(),
  position: PhysicalPosition,
  size: PhysicalSize,
  scaleFactor: z.number(),
});
export type Monitor = z.infer<typeof Monitor>;

const Monitors = z.array(Monitor);
const Flag = z.boolean();

const call = async <T>(operation: string, schema: z.ZodType<T>, args: Record<string, unknown> = {}): Promise<T> =>
  schema.parse(await invoke(`window|${operation}`, args));

export const availableMonitors = () => call("available_monitors", Monitors);
export const currentMonitor = () => call("current_monitor", Monitor.nullable());
export const primaryMonitor = () => call("primary_monitor", Monitor.nullable());
export const monitorFromPoint = (x: number, y: number) => call("monitor_from_point", Monitor.nullable(), { x, y });
export const cursorPosition = () => call("cursor_position", PhysicalPosition);
export const innerSize = () => call("inner_size", PhysicalSize);
export const outerSize = () => call("outer_size", PhysicalSize);
export const innerPosition = () => call("inner_position", PhysicalPosition);
export const outerPosition = () => call("outer_position", PhysicalPosition);
export const scaleFactor = () => call("scale_factor", z.number());
export const title = () => call("title", z.string());
export const theme = () => call("theme", z.enum(["light", "dark"]));
export const isFocused = () => call("is_focused", Flag);
export const isMaximized = () => call("is_maximized", Flag);
export const isMinimized = () => call("is_minimized", Flag);
export const isFullscreen = () => call("is_fullscreen", Flag);
export const isVisible = () => call("is_visible", Flag);
export const isResizable = () => call("is_resizable", Flag);

/// Sets the inner size.
export const setSize = async (size: PhysicalSize): Promise<void> => {
  await invoke("window|set_size", { width: size.width, height: size.height });
};

/// Moves the window's outer top-left corner.
export const setPosition = async (position: PhysicalPosition): Promise<void> => {
  await invoke("window|set_position", { x: position.x, y: position.y });
};

/// Destroys the window, which ends the application.
export const destroy = async (): Promise<void> => {
  await invoke("window|destroy", {});
};

export const toggleMaximize = async (): Promise<void> => {
  await invoke("window|internal_toggle_maximize", {});
};

type Unlisten = () => Promise<void>;

// Payloads are validated; a malformed one is dropped rather than handed on half-formed.
function on<T>(event: string, schema: z.ZodType<T>, handler: (payload: T) => void): Promise<Unlisten> {
  return listen(event, (payload) => {
    const parsed = schema.safeParse(payload);
    if (parsed.success) handler(parsed.data);
  });
}

/// The window moved; the payload is its new outer position.
export const onMoved = (handler: (position: PhysicalPosition) => void) => on("window-moved", PhysicalPosition, handler);
/// The window was resized; the payload is its new inner size.
export const onResized = (handler: (size: PhysicalSize) => void) => on("window-resized", PhysicalSize, handler);
/// The window gained (true) or lost (false) focus.
export const onFocusChanged = (handler: (focused: boolean) => void) => on("window-focus", Flag, handler);
/// The writer asked to close the window. While anyone listens the host holds the close: the
/// listener decides, and ends with `destroy()` to close for real.
export const onCloseRequested = (handler: () => void) => on("window-close-requested", z.unknown(), () => handler());
