import "./config-editor.css";
import { RotateCcw, Save } from "lucide-react";
import { useCallback, useId, useMemo, useState } from "react";
import type { ConfigEntry } from "../records";
import { useFrame } from "../../../context/FrameContext";
import { ConfigEntryRow, estimateRowHeight } from "./ConfigEntryRow";
import { KeptCopyNotice } from "./KeptCopyNotice";
import {
  type ConfigAction,
  doneLine,
  editedValue,
  entryName,
  groupSections,
  hasModDefaults,
  headerText,
  invalidEdits,
  isChanged,
  matchLine,
  SEARCH_THRESHOLD,
  saveBlockedLine,
  searchEntries,
  searchHaystacks,
  showingLine,
} from "./editorRules";
import { withLineFeeds } from "./lineEnds";
import { useConfigDocument } from "./useConfigDocument";
import { announce, useSettledAnnouncement } from "../../../ui/Announcer";
import { claimLostFocus } from "../../../ui/useFocusRescue";
import { WindowedList } from "../../../ui/WindowedList";

const READ_ONLY_NOTICE =
  "Configuration is read-only while Valheim is running. Exit the game to save changes. Files reload automatically after exit.";

/** One configuration file of a profile, edited with a control per setting or as raw text. */
export function ConfigEditor({
  profileId,
  fileName,
  running,
}: {
  profileId: string;
  fileName: string;
  running: boolean;
}) {
  const { store } = useFrame();
  const editor = useConfigDocument(profileId, fileName, store.setError, store.error !== null);
  const [search, setSearch] = useState("");
  const [section, setSection] = useState<string | null>(null);
  const { doc, edits } = editor;
  const blockedId = useId();
  const staleId = useId();

  // Made once per loaded document; a keystroke then only filters.
  const entries = useMemo(() => doc?.entries ?? [], [doc]);
  const sections = useMemo(() => groupSections(entries), [entries]);
  const haystacks = useMemo(() => searchHaystacks(entries), [entries]);
  const fieldText = useMemo(() => withLineFeeds(doc?.text ?? ""), [doc]);
  // Keys by place in the file: a setting written twice in a section is still two rows.
  const rowKey = useMemo(() => {
    const keys = new Map(entries.map((entry, index) => [entry, String(index)]));
    return (entry: ConfigEntry) => keys.get(entry) ?? "";
  }, [entries]);

  const searching = search.trim() !== "";
  const selected = sections.find((group) => group.name === section) ?? sections[0];
  const shown = useMemo(
    () =>
      searching ? searchEntries(entries, search, haystacks) : sections.length > 1 ? (selected?.entries ?? []) : entries,
    [searching, entries, search, haystacks, sections, selected],
  );
  // The count of matches is said once the search settles; a written file, at once.
  useSettledAnnouncement(searching ? matchLine(shown.length) : null);
  const run = async (action: ConfigAction) => {
    const name = doc?.fileName ?? fileName;
    if (await editor.run(action)) announce(doneLine(action, name));
  };
  const locked = running || editor.saving;
  const renderRow = useCallback(
    (entry: ConfigEntry) => (
      <ConfigEntryRow
        entry={entry}
        name={entryName(entry, searching, sections.length)}
        value={editedValue(entry, edits)}
        disabled={locked}
        onEdit={editor.edit}
      />
    ),
    [searching, sections.length, edits, locked, editor.edit],
  );

  if (!doc) return editor.loading ? <p className="muted">Reading configuration…</p> : null;

  const changed = isChanged(doc, editor.textMode, editor.text, edits, fieldText, editor.index);
  // A text save writes the text as typed; the controls' checks hold only in the standard mode.
  const blocked = editor.textMode ? null : saveBlockedLine(invalidEdits(edits, editor.index));

  return (
    <div className="config-editor">
      <div className="config-header">
        <div>
          <h2 ref={claimLostFocus}>{doc.fileName}</h2>
          <p className="muted">{headerText(doc, sections.length)}</p>
        </div>
        <button type="button" className="button" onClick={() => editor.setTextMode(!editor.textMode)}>
          {editor.textMode ? "Standard editor" : "Text editor"}
        </button>
      </div>
      {running && <p className="notice">{READ_ONLY_NOTICE}</p>}
      {/* Beside the heading the focus returns to after a save, in view whatever the list's length. */}
      {editor.kept && <KeptCopyNotice kept={editor.kept} onDismiss={editor.dismissKept} />}
      {editor.textMode ? (
        <textarea
          className="config-text"
          aria-label={`${doc.fileName} text`}
          value={editor.text}
          spellCheck={false}
          disabled={locked}
          onChange={(event) => editor.setText(event.target.value)}
        />
      ) : doc.entries.length === 0 ? (
        <p className="notice">
          This file has no recognized BepInEx settings. Use the text editor rather than guessing what a value means.
        </p>
      ) : (
        <>
          {doc.entries.length > SEARCH_THRESHOLD && (
            <label className="discover-search config-search">
              <span className="visually-hidden">Search settings</span>
              <input
                type="search"
                aria-label="Search settings"
                placeholder="Name, section, or description"
                value={search}
                disabled={running}
                onChange={(event) => setSearch(event.target.value)}
              />
            </label>
          )}
          {sections.length > 1 && !searching && (
            <fieldset className="button-group config-sections" aria-label="Sections">
              {sections.map((group) => (
                <button
                  type="button"
                  key={group.name}
                  aria-pressed={group === selected}
                  className={group === selected ? "chip selected" : "chip"}
                  onClick={() => setSection(group.name)}
                >
                  {group.name} <span className="count-chip">{group.entries.length}</span>
                </button>
              ))}
            </fieldset>
          )}
          {searching ? (
            <p className="muted">{matchLine(shown.length)}</p>
          ) : (
            sections.length > 1 &&
            selected && <p className="muted">{showingLine(selected.name, selected.entries.length)}</p>
          )}
          {shown.length === 0 ? (
            <p className="muted">No settings match that search.</p>
          ) : (
            <WindowedList
              items={shown}
              itemKey={rowKey}
              estimate={estimateRowHeight}
              renderItem={renderRow}
              label="Settings"
              className="config-entries"
              resetKey={searching ? `search ${search}` : `section ${selected?.name ?? ""}`}
            />
          )}
        </>
      )}
      <div className="config-actions">
        {/* Said at once, and kept in view beside Reload file for as long as it is offered. */}
        {editor.stale !== null && (
          <p className="field-error config-stale" id={staleId} role="alert">
            {editor.stale}
          </p>
        )}
        <button
          type="button"
          className="button primary"
          disabled={locked || !changed || blocked !== null}
          aria-describedby={blocked === null ? undefined : blockedId}
          onClick={() => void run("save")}
        >
          <Save size={14} /> Save
        </button>
        <button type="button" className="button" disabled={locked || !changed} onClick={editor.discard}>
          Discard
        </button>
        {blocked !== null && (
          <p className="field-error" id={blockedId}>
            {blocked}
          </p>
        )}
        {editor.stale !== null && (
          <button
            type="button"
            className="button"
            disabled={locked}
            aria-describedby={staleId}
            onClick={() => void editor.reload()}
          >
            <RotateCcw size={14} /> Reload file
          </button>
        )}
        <span className="profile-card-spacer" />
        <button
          type="button"
          className="button"
          disabled={locked || !doc.hasPackBaseline}
          onClick={() => void run("restore-pack")}
        >
          Restore pack defaults
        </button>
        <button
          type="button"
          className="button"
          disabled={locked || !hasModDefaults(doc)}
          onClick={() => void run("restore-mod")}
        >
          Restore mod defaults
        </button>
      </div>
    </div>
  );
}
