import { memo, useId, useState } from "react";
import type { ConfigEntry } from "../records";
import {
  choiceOptions,
  editorKind,
  factsLine,
  isTicked,
  needsTextNote,
  numberStep,
  toggleValue,
  truncatedDescription,
  valueProblem,
} from "./editorRules";

interface EntryRowProps {
  entry: ConfigEntry;
  name: string;
  value: string;
  disabled: boolean;
  /** Stable across renders, so a row re-renders only when its own value changes. */
  onEdit(entry: ConfigEntry, value: string): void;
}

function Description({ text }: { text: string }) {
  const [open, setOpen] = useState(false);
  const short = truncatedDescription(text);
  return (
    <p className="config-description">
      {short === null || open ? text : short}{" "}
      {short !== null && (
        <button type="button" className="text-button inline" onClick={() => setOpen(!open)}>
          {open ? "Show less" : "Show more"}
        </button>
      )}
    </p>
  );
}

/** The attributes that mark a field invalid and link its message by id; none while the value is fine. */
type ProblemLink = { "aria-invalid": true; "aria-describedby": string } | Record<string, never>;

function Editor({ entry, name, value, disabled, onEdit, problem }: EntryRowProps & { problem: ProblemLink }) {
  const onChange = (next: string) => onEdit(entry, next);
  switch (editorKind(entry)) {
    case "toggle":
      return (
        <input
          type="checkbox"
          aria-label={name}
          checked={isTicked(value)}
          disabled={disabled}
          onChange={(event) => onChange(toggleValue(entry, event.target.checked))}
        />
      );
    case "number":
      return (
        <input
          type="number"
          aria-label={name}
          {...problem}
          value={value}
          min={entry.minValue ?? undefined}
          max={entry.maxValue ?? undefined}
          step={numberStep(entry.settingType)}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      );
    case "choice":
      return (
        <select aria-label={name} value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
          {choiceOptions(entry, value).map((option) => (
            <option key={option} value={option}>
              {option}
            </option>
          ))}
        </select>
      );
    default:
      return (
        <input
          type="text"
          aria-label={name}
          value={value}
          spellCheck={false}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      );
  }
}

/**
 * A row's height before it is first drawn, close enough that the list's scroll bar hardly moves
 * when it is measured: padding and border, the name, the facts line, the description's lines at
 * about a hundred characters each (at most the cut length while closed) and the note.
 */
export function estimateRowHeight(entry: ConfigEntry): number {
  const description = entry.description?.trim() ?? "";
  const descriptionLines = description === "" ? 0 : Math.ceil(Math.min(description.length + 10, 172) / 100);
  return 25 + 20 + 21 + 18 * descriptionLines + (needsTextNote(entry) ? 21 : 0);
}

export const ConfigEntryRow = memo(function ConfigEntryRow(props: EntryRowProps) {
  const { entry, name, value } = props;
  const description = entry.description?.trim() ?? "";
  const problem = valueProblem(entry, value);
  const problemId = useId();
  const link: ProblemLink = problem === null ? {} : { "aria-invalid": true, "aria-describedby": problemId };
  return (
    <div className="config-entry">
      <div className="config-entry-text">
        <strong>{name}</strong>
        {description !== "" && <Description text={entry.description ?? ""} />}
        <p className="config-facts">{factsLine(entry)}</p>
        {needsTextNote(entry) && (
          <p className="config-note">Edited as text because this setting does not include enough typed metadata.</p>
        )}
      </div>
      <div className="config-entry-editor">
        <Editor {...props} problem={link} />
        {problem && (
          <p className="field-error" id={problemId}>
            {problem}
          </p>
        )}
      </div>
    </div>
  );
});
