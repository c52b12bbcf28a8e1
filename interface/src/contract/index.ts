/// The desk service contract and the document helpers every layer shares.

export * from "./account";
export * from "./arc";
export * from "./calls";
export * from "./contentDisposition";
export * from "./craft";
export * from "./docJson";
export * from "./docText";
export * from "./drafts";
export * from "./errors";
export * from "./jsonEqual";
export * from "./nativeAuth";
export * from "./os";
export * from "./paths";
export * from "./progress";
export * from "./projects";
export * from "./replyRecords";
export * from "./scalars";
export * from "./share";
export * from "./text";
export * from "./textReports";
export * from "./time";
export * from "./tools";
export * from "./trash";
export * from "./verdicts";
export * from "./versions";
export * from "./workshop";
