export const ready = "fixture \"quoted\" ?? text";
import("./lazy-Fx3.js");
