/// The status line at the foot of every route page: the shell's pages and the writer's-arc
/// report page show the same line.

export { StatusLine, type StatusLineProps } from "./StatusLine";
export type { StatusCraft, StatusProject } from "./statusItems";
