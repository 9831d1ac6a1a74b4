import type { z } from "zod/mini";

type Issue = z.core.$ZodIssue;

// A state file the page refuses is described in the user's words: which record, which value, and
// what is wrong with it, never the validator's own phrasing.

const FIELD_WORDS: Record<string, string> = {
  schemaVersion: "version number",
  settings: "settings",
  theme: "theme",
  contextPanel: "details panel setting",
  restoreWorkspace: "reopen-last-game setting",
  profileDeleteSkipTyping: "delete confirmation setting",
  sharePlaytimeForCreatorRewards: "play time sharing setting",
  installationOverrides: "chosen game folders",
  lastGameId: "last opened game",
  installations: "installation list",
  profiles: "profile list",
  id: "id",
  gameId: "game",
  path: "folder",
  store: "source",
  source: "source",
  discoveryMethod: "discovery method",
  validationState: "check result",
  version: "game version",
  buildId: "Steam build",
  verifiedAt: "check time",
  name: "name",
  createdAt: "creation time",
  status: "status",
  installationId: "installation link",
  steamBuildId: "pinned Steam build",
  productVersion: "pinned game version",
  mods: "mod list",
  packageId: "mod id",
  versionId: "mod version",
  loadOrder: "load order",
  runtimes: "runtime list",
  runtimeId: "runtime id",
  versionRequirement: "runtime version",
  launch: "launch settings",
  targetId: "launch target",
  arguments: "launch arguments",
};

const KIND_WORDS: Record<string, string> = {
  string: "text",
  number: "a number",
  boolean: "true or false",
  array: "a list",
  object: "a group of named values",
};

type Lookup = { found: false } | { found: true; present: boolean; value: unknown };

/** The value a path names in the stored document, when the document holds it in object form. */
function lookup(document: unknown, path: readonly PropertyKey[]): Lookup {
  let current: unknown = document;
  for (const [index, key] of path.entries()) {
    if (typeof current !== "object" || current === null) return { found: false };
    const container = current as Record<PropertyKey, unknown>;
    const here = Array.isArray(current) ? typeof key === "number" : typeof key === "string";
    if (!here) return { found: false };
    if (!Object.hasOwn(container, key))
      return index === path.length - 1 ? { found: true, present: false, value: undefined } : { found: false };
    current = container[key];
  }
  return { found: true, present: true, value: current };
}

function kindOf(value: unknown): string {
  if (value === null) return "null";
  if (Array.isArray(value)) return "a list";
  if (typeof value === "object") return "a group of named values";
  if (typeof value === "string") return "text";
  return KIND_WORDS[typeof value] ?? typeof value;
}

const quoted = (value: unknown) => (typeof value === "string" ? `“${value}”` : JSON.stringify(value));

/** "profile 2 (“Main”)", "installation 1", "the settings", or null for the document itself. */
function ownerWords(document: unknown, path: readonly PropertyKey[]): string | null {
  const [list, index] = path;
  if (list === "settings") return "the settings";
  if ((list === "profiles" || list === "installations") && typeof index === "number") {
    const record = lookup(document, [list, index]);
    const named =
      record.found && typeof record.value === "object" && record.value !== null
        ? (record.value as Record<string, unknown>)
        : {};
    if (list === "installations")
      return typeof named.path === "string" && named.path !== ""
        ? `installation ${index + 1} (${named.path})`
        : `installation ${index + 1}`;
    return typeof named.name === "string" && named.name.trim() !== ""
      ? `profile ${index + 1} (“${named.name.trim()}”)`
      : `profile ${index + 1}`;
  }
  return null;
}

function subjectWords(document: unknown, path: readonly PropertyKey[]): string {
  const owner = ownerWords(document, path);
  const ownerDepth = owner === null ? 0 : owner === "the settings" ? 1 : 2;
  // The deepest key with a name of its own (a map's key, such as a game id, has none).
  const keys = path.slice(ownerDepth).filter((key): key is string => typeof key === "string");
  const field = [...keys].reverse().find((key) => Object.hasOwn(FIELD_WORDS, key)) ?? keys[0];
  if (field === undefined) return owner === null ? "The saved data" : owner.charAt(0).toUpperCase() + owner.slice(1);
  const words = FIELD_WORDS[field] ?? `value “${field}”`;
  return `The ${words}${owner === null ? "" : ` of ${owner}`}`;
}

function problemWords(issue: Issue, found: Lookup): string {
  switch (issue.code) {
    case "invalid_type": {
      const expected = KIND_WORDS[issue.expected] ?? issue.expected;
      if (found.found && !found.present) return "is missing";
      if (found.found) return `is ${kindOf(found.value)} where Tallowbox expects ${expected}`;
      return `is not ${expected}`;
    }
    case "invalid_value": {
      const shown = found.found && found.present ? ` ${quoted(found.value)}` : "";
      return `has the value${shown}, which Tallowbox does not accept here (it takes ${issue.values.map(quoted).join(", ")})`;
    }
    case "unrecognized_keys":
      return `has ${issue.keys.length === 1 ? "an entry" : "entries"} Tallowbox does not know: ${issue.keys.map(quoted).join(", ")}`;
    case "too_big":
      return issue.origin === "array" ? `holds more than ${issue.maximum} entries` : "is too long";
    case "too_small":
      return "is too short";
    case "invalid_key":
      return "has a key Tallowbox does not accept";
    case "custom":
      if (issue.message === "Duplicate profile IDs") return "holds two profiles with the same id";
      if (issue.message === "Invalid timestamp") return "is not a time Tallowbox can read (like 2026-01-02T03:04:05Z)";
      return issue.message.charAt(0).toLowerCase() + issue.message.slice(1);
    default:
      return "has a value Tallowbox cannot use";
  }
}

/** One sentence naming the first value of `document` that broke the rules, and how. */
export function describeStateProblem(error: z.core.$ZodError, document: unknown): string {
  const issue = error.issues[0];
  if (!issue) return "The saved data does not have the form Tallowbox expects.";
  return `${subjectWords(document, issue.path)} ${problemWords(issue, lookup(document, issue.path))}.`;
}

/** A JSON syntax failure in words, with where it happened when the parser says so. */
export function describeJsonProblem(error: unknown): string {
  const position = /position (\d+)/.exec(error instanceof Error ? error.message : "");
  const where = position ? ` (near character ${Number(position[1]) + 1})` : "";
  return `The saved data is not complete JSON text${where}; it may have been cut short or edited by hand.`;
}
