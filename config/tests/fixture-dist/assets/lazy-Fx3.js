export function lazy() { return 42; }
