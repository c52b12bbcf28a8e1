/// Strict request checks: a body or query value the contract refuses becomes `invalid_request`
/// naming the first field at fault.

import type { z } from "zod";
import { Refusal } from "./reply";

const FIELD_MAX = 40;

function fieldOf(issue: z.core.$ZodIssue): string | undefined {
  if (issue.code === "unrecognized_keys" && issue.keys.length > 0) {
    return [...issue.path.map(String), issue.keys[0] as string].join(".");
  }
  return issue.path.length > 0 ? issue.path.map(String).join(".") : undefined;
}

export function refusalFrom(error: z.ZodError): Refusal {
  const issue = error.issues[0];
  if (issue === undefined) return new Refusal(400, "invalid_request", "invalid request");
  const field = fieldOf(issue);
  const details = field === undefined ? {} : { field: field.slice(0, FIELD_MAX) };
  return new Refusal(400, "invalid_request", issue.message, details);
}

export function checkBody<T>(schema: z.ZodType<T>, body: unknown): T {
  const parsed = schema.safeParse(body);
  if (!parsed.success) throw refusalFrom(parsed.error);
  return parsed.data;
}
