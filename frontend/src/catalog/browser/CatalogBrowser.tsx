import { useState } from "react";
import { useFrame } from "../../context/FrameContext";
import { useSettledAnnouncement } from "../../ui/Announcer";
import { EmptyState } from "../../ui/PageHeading";
import { catalogConfig } from "../config";
import type { BrowseItem, CatalogKind, ToolItem } from "../records";
import { searchItems, searchTools } from "../search";
import { CatalogTile } from "./CatalogTile";
import { tileFileAddress } from "./fileAddress";
import { emptyNotice, failureNotice, resultsLine } from "./labels";
import { ListingPage } from "./ListingPage";
import { type BrowserMode, DOWNLOAD_MODE } from "./mode";
import { ReleasePage } from "./ReleasePage";
import type { AddRequest } from "./useAddActions";
import { useAddActions } from "./useAddActions";
import { useCatalogData } from "./useCatalogData";

export interface CatalogBrowserProps {
  /** The game to browse; without one, mods and packs of both games are searched. */
  gameId?: string;
  kind?: CatalogKind;
  search?: string;
  /** Shows the Tools & Libs after the mods (a profile's add panel). */
  appendTools?: boolean;
  mode?: BrowserMode;
}

type OpenPage =
  { page: "listing"; gameId: string; slug: string; key: string } | { page: "release"; item: BrowseItem; key: string };

function addRequest(item: BrowseItem | ToolItem): AddRequest {
  const tool = "slug" in item ? item : null;
  return {
    key: item.id,
    name: item.name,
    address: tileFileAddress(item, catalogConfig.releasesPublicBaseUrl),
    contentSha256: item.contentSha256,
    sizeBytes: tool?.sizeBytes ?? null,
    packageSlug: tool?.slug ?? null,
    runtimeText: true,
  };
}

/** The catalog as a grid of tiles with its listing and release pages; used by Discover and the profile views. */
export function CatalogBrowser({
  gameId,
  kind = "mod",
  search = "",
  appendTools = false,
  mode = DOWNLOAD_MODE,
}: CatalogBrowserProps) {
  const { registry } = useFrame();
  const data = useCatalogData(gameId, kind);
  const adds = useAddActions(mode);
  const [open, setOpen] = useState<OpenPage | null>(null);
  // A page stays open only while the game, kind and search it was opened under stay the same.
  const openKey = `${gameId ?? "*"}|${kind}|${search}`;
  const current = open?.key === openKey ? open : null;
  const tools = kind === "tool";

  const installed = (name: string, slug: string) => mode.action === "add" && mode.installed(name, slug);

  const loaded = tools ? data.toolsLoaded : data.browseLoaded;
  const failure = loaded ? failureNotice((tools ? data.tools?.reason : data.browse?.reason) ?? "error", tools) : null;
  const toolItems = searchTools(data.tools?.items ?? [], search);
  const shown: (BrowseItem | ToolItem)[] = tools
    ? toolItems
    : [
        ...searchItems(
          data.browse?.items ?? [],
          kind,
          search,
          gameId ? [gameId] : registry.games().map((game) => game.id),
        ),
        ...(appendTools && data.toolsLoaded ? toolItems : []),
      ];
  // The grid's count is said once a search or a filter settles; a page opened over it says nothing.
  const listingOpen = current?.page === "listing" && (tools || appendTools);
  const releaseOpen = current?.page === "release" && !tools;
  useSettledAnnouncement(!listingOpen && !releaseOpen && loaded && !failure ? resultsLine(shown.length, search) : null);

  if (listingOpen) {
    return (
      <ListingPage
        gameId={current.gameId}
        slug={current.slug}
        mode={mode}
        adds={adds}
        installed={installed}
        onBack={() => setOpen(null)}
      />
    );
  }
  if (releaseOpen) {
    return (
      <ReleasePage item={current.item} mode={mode} adds={adds} installed={installed} onBack={() => setOpen(null)} />
    );
  }

  if (!loaded) {
    return tools ? (
      <EmptyState title="Loading Tools & Libs" text="Checking the live catalog." />
    ) : (
      <EmptyState title="Loading published releases" text="Checking the public catalog." />
    );
  }

  if (failure) {
    return (
      <EmptyState title={failure.title} text={failure.text}>
        <button type="button" className="button" onClick={data.retry}>
          Retry
        </button>
      </EmptyState>
    );
  }

  if (shown.length === 0) {
    const empty = emptyNotice(tools, search);
    return <EmptyState title={empty.title} text={empty.text} />;
  }

  const packs = kind === "pack";
  return (
    <div className={packs ? "catalog-grid packs" : "catalog-grid"}>
      {shown.map((item) => {
        const slug = "slug" in item ? item.slug : "";
        const onOpen = () =>
          setOpen(
            "slug" in item
              ? { page: "listing", gameId: item.gameId, slug: item.slug, key: openKey }
              : { page: "release", item, key: openKey },
          );
        return (
          <CatalogTile
            key={`${item.kind}:${item.id}`}
            item={item}
            game={registry.game(item.gameId)}
            mode={mode}
            adds={adds}
            request={addRequest(item)}
            installed={installed(item.name, slug)}
            onOpen={onOpen}
          />
        );
      })}
    </div>
  );
}
