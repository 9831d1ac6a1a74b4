import { useEffect, useState } from "react";
import { useFrame } from "../../context/FrameContext";
import { releaseFileAddress } from "../addresses";
import { catalogConfig, liveCatalog } from "../config";
import { readCatalogEntries } from "../entries";
import type { BrowseItem } from "../records";
import { ItemActions } from "./ItemActions";
import { KIND_PLURAL, KIND_SINGULAR, NO_VERSIONS, NO_WRITE_UP } from "./labels";
import type { BrowserMode } from "./mode";
import { ListingHeader } from "./ListingHeader";
import { Fact } from "../../ui/ListingFacts";
import { PageRoot, PageToolbar, Section } from "../../ui/ListingLayout";
import type { AddActions } from "./useAddActions";

interface ReleasePageProps {
  item: BrowseItem;
  mode: BrowserMode;
  adds: AddActions;
  installed(name: string, slug: string): boolean;
  onBack(): void;
}

interface Refreshed {
  key: string;
  item: BrowseItem;
  note: string;
}

const catalog = liveCatalog();

/** A mod or pack release, refreshed from the catalog when shown. */
export function ReleasePage({ item: given, mode, adds, installed, onBack }: ReleasePageProps) {
  const { registry } = useFrame();
  const [refreshes, setRefreshes] = useState(0);
  const [refreshed, setRefreshed] = useState<Refreshed | null>(null);
  const key = `${given.gameId}|${given.id}|${refreshes}`;

  useEffect(() => {
    let current = true;
    void readCatalogEntries(catalog, given.gameId).then((answer) => {
      if (!current) return;
      if (!answer.ok) {
        const note =
          answer.reason === "offline"
            ? "Could not refresh this listing from the catalog."
            : "Could not load this listing from the catalog.";
        setRefreshed({ key, item: given, note });
        return;
      }
      const entry = answer.entries.find((candidate) => candidate.id === given.id);
      setRefreshed(
        entry
          ? { key, item: { ...given, ...entry, iconUrl: given.iconUrl }, note: "" }
          : { key, item: given, note: "That listing is not in the live catalog." },
      );
    });
    return () => {
      current = false;
    };
  }, [key, given]);

  const asking = refreshed?.key !== key;
  const item = refreshed?.item ?? given;
  const game = registry.game(item.gameId);
  const plural = KIND_PLURAL[item.kind];
  const request = {
    key: item.id,
    name: item.name,
    address: releaseFileAddress(catalogConfig.releasesPublicBaseUrl, item.releaseObjectKey),
    contentSha256: item.contentSha256,
    sizeBytes: null,
    packageSlug: null,
    runtimeText: false,
  };
  const actions = <ItemActions mode={mode} adds={adds} request={request} installed={installed(item.name, "")} page />;
  const about = asking ? "Refreshing from catalog…" : refreshed?.note || item.summary || NO_WRITE_UP;

  return (
    <PageRoot settled={!asking}>
      <PageToolbar backLabel={`Back to ${plural}`} onBack={onBack} onRefresh={() => setRefreshes((n) => n + 1)} />
      <ListingHeader
        name={item.name}
        iconUrl={item.iconUrl}
        eyebrow={`${game?.displayName ?? item.gameId} · ${plural}`}
        summary={item.summary}
        actions={actions}
      />
      <div className="listing-body">
        <div className="listing-main">
          <Section title="About">
            <p>{about}</p>
          </Section>
          <Section title="Versions">
            {item.version ? (
              <div className="listing-versions">
                <article className="version-card">
                  <strong>{item.version}</strong>
                  <small>Published catalog release</small>
                  {actions}
                </article>
              </div>
            ) : (
              <p>{NO_VERSIONS}</p>
            )}
          </Section>
        </div>
        <aside className="listing-side" aria-label="Listing facts">
          <h2>Listing facts</h2>
          <dl>
            <Fact term="Game">{game?.displayName ?? item.gameId}</Fact>
            <Fact term="Type">{KIND_SINGULAR[item.kind]}</Fact>
          </dl>
        </aside>
      </div>
    </PageRoot>
  );
}
