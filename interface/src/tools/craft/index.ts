/// The Craft and Scaffold tabs of the inspector, the small markup reader the device pages, the
/// workshop and the writer's arc share, and the public-site link rule.

export { CraftTab, type CraftTabProps } from "./CraftTab";
export { DeviceList, DEVICES_FAILED_SENTENCE, type DeviceListProps } from "./DeviceList";
export { DEVICE_FAILED_SENTENCE, DevicePageView, exampleAttribution, type DevicePageViewProps } from "./DevicePageView";
export { MarkdownProse, type MarkdownProseProps } from "./MarkdownProse";
export { parseMiniMarkdown, type InlineNode, type MiniMarkdownBlock } from "./miniMarkdown";
export { openPublicPath, publicSiteHostName, publicSiteOrigin, publicSiteUrl, type OpenUrl } from "./publicSite";
export { RhymeFinder, type RhymeFinderProps } from "./RhymeFinder";
export {
  LOOKUP_FAILED_SENTENCE,
  ONE_WORD_SENTENCE,
  RATE_LIMITED_SENTENCE,
  RHYME_CHIPS_SHOWN,
  RHYME_COPIED_MS,
  rhymeFailureSentence,
  rhymeGroups,
  rhymeWord,
  type RhymeGroup,
} from "./rhymeRules";
export {
  checklistHidden,
  checkMark,
  refrainActions,
  refrainEnding,
  scaffoldConditionLine,
  scaffoldFlags,
  scaffoldLegend,
  writtenLines,
  type CheckState,
  type RefrainAction,
  type ScaffoldConditionInput,
  type ScaffoldFlags,
} from "./scaffoldRules";
export { ScaffoldTab, type ScaffoldTabProps } from "./ScaffoldTab";
export { systemClipboard, type ClipboardPort } from "./clipboard";
export { usePublicPathOpener } from "./usePublicPathOpener";
