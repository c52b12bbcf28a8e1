/// Field shapes shared by several records of this folder; not part of the contract's surface.

import { z } from "zod";

/// A title as the service stores it.
export const title = () => z.string().max(200);

/// An integer that may not go below zero (counts, positions, indexes).
export const count = () => z.int().min(0);

/// Text of at least one character.
export const text = () => z.string().min(1);
