import { ExternalLink } from "lucide-react";
import { useEffect, useState } from "react";
import { openExternalLink } from "../../bridge/links";
import { useFrame } from "../../context/FrameContext";
import { httpsAddress, imageSource, normaliseSha256, releaseFileAddress } from "../addresses";
import { catalogConfig, liveCatalog } from "../config";
import { readCatalogEntries } from "../entries";
import { type ListingAnswer, listingText, readListingBySlug } from "../listings";
import type { CatalogEntry, GalleryItem, Listing } from "../records";
import { Description } from "./Description";
import { ExternalAnchor } from "./ExternalAnchor";
import { listingPrimaryFile, versionFileAddress } from "./fileAddress";
import { ItemActions } from "./ItemActions";
import {
  environmentLabel,
  KIND_PLURAL,
  listingFailureMessage,
  NO_VERSIONS,
  NO_WRITE_UP,
  releaseDate,
  slugForm,
} from "./labels";
import { Lightbox } from "./Lightbox";
import type { BrowserMode } from "./mode";
import { ListingHeader } from "./ListingHeader";
import { Fact, Tags } from "../../ui/ListingFacts";
import { BackButton, PageRoot, PageToolbar, Section } from "../../ui/ListingLayout";
import type { AddActions } from "./useAddActions";

interface ListingPageProps {
  gameId: string;
  slug: string;
  mode: BrowserMode;
  adds: AddActions;
  installed(name: string, slug: string): boolean;
  onBack(): void;
}

interface Loaded {
  key: string;
  answer: ListingAnswer;
  entries: CatalogEntry[];
}

const catalog = liveCatalog();

function openOutbound(address: string) {
  openExternalLink(address).catch((failure: unknown) => console.warn("Link not opened:", failure));
}

function OutboundButton({ label, address }: { label: string; address: string | null }) {
  if (!address) return null;
  return (
    <button type="button" className="button listing-outbound" onClick={() => openOutbound(address)}>
      <ExternalLink size={13} aria-hidden="true" /> {label}
    </button>
  );
}

function Gallery({
  items,
  onView,
}: {
  items: (GalleryItem & { source: string })[];
  onView(item: GalleryItem & { source: string }): void;
}) {
  return (
    <div className="listing-gallery">
      {items.map((item) => (
        <button
          type="button"
          key={item.source}
          className="listing-thumb"
          aria-label={`View ${item.caption || item.alt}`}
          onClick={() => onView(item)}
        >
          <img src={item.source} alt={item.alt} loading="lazy" referrerPolicy="no-referrer" />
        </button>
      ))}
    </div>
  );
}

function Versions({ listing, entries }: { listing: Listing; entries: CatalogEntry[] }) {
  const storage = catalogConfig.releasesPublicBaseUrl;
  if (entries.length > 0) {
    return (
      <div className="listing-versions">
        {entries.map((entry) => {
          const address = releaseFileAddress(storage, entry.releaseObjectKey);
          return (
            <article key={entry.id} className="version-card">
              <strong>{entry.version || listing.name}</strong>
              <small>Approved catalog release</small>
              {entry.summary && <p>{entry.summary}</p>}
              {address && (
                <ExternalAnchor href={address} className="text-button">
                  Download
                </ExternalAnchor>
              )}
            </article>
          );
        })}
      </div>
    );
  }
  if (listing.versions.length === 0) return <p>{NO_VERSIONS}</p>;
  return (
    <div className="listing-versions">
      {listing.versions.map((version, index) => {
        const address = versionFileAddress(version, storage);
        const line = [version.channel, releaseDate(version.releasedAt)].filter(Boolean).join(" · ");
        return (
          <article key={`${version.version}-${index}`} className="version-card">
            <strong>{version.version}</strong>
            {line && <small>{line}</small>}
            {version.note && <p>{version.note}</p>}
            {address && (
              <ExternalAnchor href={address} className="text-button">
                Download
              </ExternalAnchor>
            )}
          </article>
        );
      })}
    </div>
  );
}

/** A Tools & Libs listing: write-up, gallery, versions and facts. */
export function ListingPage({ gameId, slug, mode, adds, installed, onBack }: ListingPageProps) {
  const { registry } = useFrame();
  const [refreshes, setRefreshes] = useState(0);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [viewing, setViewing] = useState<(GalleryItem & { source: string }) | null>(null);
  const key = `${gameId}|${slug}|${refreshes}`;

  useEffect(() => {
    let current = true;
    void Promise.all([readListingBySlug(catalog, gameId, slug), readCatalogEntries(catalog, gameId)]).then(
      ([answer, entries]) => {
        if (!current) return;
        const matched = entries.entries.filter(
          (entry) => entry.kind === "tool" && entry.gameId === gameId && slugForm(entry.name) === slugForm(slug),
        );
        setLoaded({ key, answer, entries: matched });
      },
    );
    return () => {
      current = false;
    };
  }, [key, gameId, slug]);

  if (loaded?.key !== key) {
    return (
      <PageRoot settled={false}>
        <BackButton label="Back to Tools & Libs" onBack={onBack} />
        <p className="listing-status">Loading listing from the catalog…</p>
      </PageRoot>
    );
  }
  const listing = loaded.answer.listing;
  if (!listing) {
    return (
      <PageRoot settled>
        <BackButton label="Back to Tools & Libs" onBack={onBack} />
        <div className="empty-state">
          <p>{listingFailureMessage(loaded.answer.reason)}</p>
          <button type="button" className="button" onClick={() => setRefreshes((n) => n + 1)}>
            Retry
          </button>
        </div>
      </PageRoot>
    );
  }

  const game = registry.game(listing.gameId);
  const plural = KIND_PLURAL[listing.kind];
  const primary = listingPrimaryFile(listing, catalogConfig.releasesPublicBaseUrl);
  const request = {
    key: listing.id,
    name: listing.name,
    address: primary.address,
    contentSha256: primary.version?.contentSha256 ?? normaliseSha256(listing.contentSha256),
    sizeBytes: primary.version?.sizeBytes ?? (typeof listing.sizeBytes === "number" ? listing.sizeBytes : null),
    packageSlug: listing.slug,
    runtimeText: true,
  };
  const gallery = listing.gallery
    .map((item) => ({ ...item, source: imageSource(item.src, catalogConfig.makerOrigin) }))
    .filter((item): item is GalleryItem & { source: string } => item.source !== null);
  const tags = listing.featuredTags.length > 0 ? listing.featuredTags : listing.tags;
  const role = listingText(listing, "role");
  const disclaimer = listingText(listing, "disclaimer");
  const license = listingText(listing, "license");
  const licenseUrl = httpsAddress(listing.licenseUrl);
  const reservedFor = listingText(listing, "reservedFor");

  return (
    <PageRoot settled>
      <PageToolbar backLabel={`Back to ${plural}`} onBack={onBack} onRefresh={() => setRefreshes((n) => n + 1)} />
      <ListingHeader
        name={listing.name}
        iconUrl={listing.iconUrl}
        eyebrow={`${game?.displayName ?? listing.gameId} · ${plural}`}
        summary={listing.summary}
        actions={
          <ItemActions
            mode={mode}
            adds={adds}
            request={request}
            installed={installed(listing.name, listing.slug)}
            page
          />
        }
      >
        {role && <small className="listing-role">{role}</small>}
        <Tags values={tags} />
      </ListingHeader>
      <div className="listing-body">
        <div className="listing-main">
          <Section title="About">
            {listing.descriptionMarkdown.trim() !== "" ? (
              <Description markdown={listing.descriptionMarkdown} />
            ) : (
              <p>{NO_WRITE_UP}</p>
            )}
            {disclaimer && <p className="notice listing-disclaimer">{disclaimer}</p>}
          </Section>
          {gallery.length > 0 && (
            <Section title="Gallery">
              <Gallery items={gallery} onView={setViewing} />
            </Section>
          )}
          <Section title="Versions">
            <Versions listing={listing} entries={loaded.entries} />
          </Section>
        </div>
        <aside className="listing-side" aria-label="Listing facts">
          <h2>Listing facts</h2>
          <dl>
            <Fact term="Game">
              <span>{game?.displayName ?? listing.gameId}</span>
              <Tags values={listing.gameVersions} />
            </Fact>
            <Fact term="Runs with">
              {listing.loaders.length > 0 ? <Tags values={listing.loaders} /> : "No loaders listed."}
            </Fact>
            <Fact term="Where it runs">{environmentLabel(listing.environment)}</Fact>
            <Fact term="Dependencies">
              {listing.dependencies.length > 0 ? (
                <ul className="listing-dependencies">
                  {listing.dependencies.map((dependency) => (
                    <li key={dependency}>{dependency}</li>
                  ))}
                </ul>
              ) : (
                "No required libraries listed."
              )}
            </Fact>
            <Fact term="Outbound">
              <div className="listing-outbound-group">
                <OutboundButton label="View source" address={httpsAddress(listing.sourceUrl)} />
                <OutboundButton label="Issues / support" address={httpsAddress(listing.issuesUrl)} />
                <OutboundButton label="tallowbox Discord" address={httpsAddress(listing.socialUrl)} />
              </div>
            </Fact>
            <Fact term="License">
              {license && licenseUrl ? (
                <button type="button" className="text-button" onClick={() => openOutbound(licenseUrl)}>
                  {license}
                </button>
              ) : (
                (license ?? "Not listed")
              )}
            </Fact>
            {reservedFor && (
              <Fact term="Made by">
                <span>{reservedFor}</span>
                <small className="listing-owner">{listing.held === false ? "Owner" : "Owner · Reserved account"}</small>
              </Fact>
            )}
          </dl>
        </aside>
      </div>
      {viewing && (
        <Lightbox src={viewing.source} alt={viewing.alt} caption={viewing.caption} onClose={() => setViewing(null)} />
      )}
    </PageRoot>
  );
}
