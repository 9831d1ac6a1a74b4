import "./launch-options.css";
import { Check, Copy, TriangleAlert } from "lucide-react";
import { useEffect, useState } from "react";
import * as valheim from "./commands";
import { type LaunchOptions, launchOptionsNotice } from "./launchOptions";

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Some web views keep the clipboard API from pages; a selected text area still copies.
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.append(area);
    area.select();
    const copied = document.execCommand("copy");
    area.remove();
    return copied;
  }
}

/**
 * Shown on Valheim's Play road when Steam's launch options lack the Wine override Doorstop needs
 * under Proton: the exact line, and a button that copies it. Reads the options itself when shown.
 */
export function LaunchOptionsNotice() {
  const [reading, setReading] = useState<LaunchOptions | null>(null);
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    let live = true;
    void valheim.launchOptions().then((answer) => {
      const typed = answer;
      if (live && typed.ok) setReading(typed.value);
    });
    return () => {
      live = false;
    };
  }, []);

  const notice = launchOptionsNotice(reading);
  if (!notice) return null;
  return (
    <div className="notice launch-options-notice" role="note" aria-label="Valheim launch options">
      <TriangleAlert size={15} className="launch-options-icon" aria-hidden />
      <div className="launch-options-body">
        <p>{notice.lead}</p>
        <div className="launch-options-line">
          <code>{notice.line}</code>
          <button type="button" className="button" onClick={() => void copyText(notice.line).then(setCopied)}>
            {copied ? <Check size={13} /> : <Copy size={13} />} {copied ? "Copied" : "Copy"}
          </button>
        </div>
      </div>
    </div>
  );
}
