import { useEffect, useState } from "react";
import { type CatalogContext, liveCatalog } from "../config";
import { readCatalogEntries } from "../entries";
import { readListings, toToolItem } from "../listings";
import { mergeBrowseItems } from "../merge";
import { readProjects } from "../projects";
import type { BrowseItem, CatalogKind, Reason, ToolItem } from "../records";

interface Loaded<T> {
  key: string;
  reason: Reason;
  items: T[];
}

export interface CatalogData {
  browse: Loaded<BrowseItem> | null;
  tools: Loaded<ToolItem> | null;
  browseLoaded: boolean;
  toolsLoaded: boolean;
  retry(): void;
}

const catalog: CatalogContext = liveCatalog();

/** The browse items and the tool items of a game; an answer for an older game or kind is dropped. */
export function useCatalogData(gameId: string | undefined, kind: CatalogKind): CatalogData {
  const [browse, setBrowse] = useState<Loaded<BrowseItem> | null>(null);
  const [tools, setTools] = useState<Loaded<ToolItem> | null>(null);
  const [attempt, setAttempt] = useState(0);
  const browseKey = `${gameId ?? "*"}|${kind}|${catalog.config.databaseOrigin}|${attempt}`;
  const toolsKey = `${gameId ?? "*"}|${attempt}`;

  useEffect(() => {
    let current = true;
    void Promise.all([
      readCatalogEntries(catalog, gameId),
      readProjects(catalog, gameId, kind === "tool" ? undefined : kind),
    ]).then(([entries, projects]) => {
      if (!current) return;
      const reason = !entries.ok && !projects.ok ? entries.reason : "ok";
      const items = mergeBrowseItems(projects.ok ? projects.projects : [], entries.ok ? entries.entries : []);
      setBrowse({ key: browseKey, reason, items });
    });
    return () => {
      current = false;
    };
  }, [browseKey, gameId, kind]);

  useEffect(() => {
    let current = true;
    void readListings(catalog, gameId, "tool").then((answer) => {
      if (current) setTools({ key: toolsKey, reason: answer.reason, items: answer.listings.map(toToolItem) });
    });
    return () => {
      current = false;
    };
  }, [toolsKey, gameId]);

  return {
    browse,
    tools,
    browseLoaded: browse?.key === browseKey,
    toolsLoaded: tools?.key === toolsKey,
    retry: () => setAttempt((n) => n + 1),
  };
}
