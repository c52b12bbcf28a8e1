/// Handles on the session and the engine, for journeys against the stand-in desk service.

export const hooks = {};
