/// One titled piece of an export: a draft, or a book's front matter.
export interface ExportSection {
  readonly title: string;
  readonly text: string;
}
