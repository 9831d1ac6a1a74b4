export type LogLevel = "error" | "warning" | "info" | "debug" | "default";

export interface LogLine {
  text: string;
  level: LogLevel;
}

const TAG = /^\[(error|fatal|warning|warn|info|message|debug|trace)\s*(?::|\]|$)/i;
const TAG_LEVELS: Record<string, LogLevel> = {
  error: "error",
  fatal: "error",
  warning: "warning",
  warn: "warning",
  info: "info",
  message: "info",
  debug: "debug",
  trace: "debug",
};
const ERROR_WORDS =
  /\b(MissingMethodException|NullReferenceException|ArgumentException|InvalidOperationException|TypeLoadException|FileNotFoundException|Exception|FATAL|Fatal error)\b/i;
const STACK_LINE = /^(Stack trace:|--- End of stack trace|at\s+\S)|\bRethrow as\b/;

function lineLevel(line: string, running: LogLevel): LogLevel {
  const trimmed = line.trim();
  if (trimmed === "") return running === "error" ? "error" : "default";
  const tag = TAG.exec(trimmed);
  if (tag?.[1]) return TAG_LEVELS[tag[1].toLowerCase()] ?? "default";
  if (ERROR_WORDS.test(line)) return "error";
  if (STACK_LINE.test(trimmed)) return running === "error" || running === "warning" ? running : "error";
  if (running === "error" && /^( {2}|\t)/.test(line)) return "error";
  return "default";
}

/** Splits a log into lines coloured by level; a stack trace or indented block keeps the level before it. */
export function classifyLog(text: string): LogLine[] {
  let running: LogLevel = "default";
  return text.split(/\r?\n/).map((line) => {
    const level = lineLevel(line, running);
    if (line.trim() !== "") running = level;
    return { text: line, level };
  });
}

const HINT =
  /MissingMethodException:[\s\S]{0,400}?Character\.Message[\s\S]{0,800}?(?:at\s+([A-Za-z0-9_]+)\.|in <([^>]+)>)/i;

/** For the common broken-plugin crash, the first frame that names where it came from. */
export function stackHint(text: string): string | null {
  if (!/MissingMethodException:[\s\S]*Character\.Message/i.test(text)) return null;
  const match = HINT.exec(text);
  const name = match?.[1] ?? match?.[2];
  return name ? `Likely source from stack frame: ${name}` : null;
}
