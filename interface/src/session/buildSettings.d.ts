// The build settings the interface is built with, in the shape Vite's own client types
// give `import.meta.env`, so the declarations merge if those types are ever loaded too.
interface ImportMetaEnv {
  readonly VITE_LUMENO_APP_ENV?: string;
  readonly VITE_LUMENO_SERVICE_ORIGIN?: string;
  readonly VITE_LUMENO_TEST_HOOKS?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
