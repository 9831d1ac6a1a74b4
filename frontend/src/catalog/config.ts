import { origins } from "../services/origins";

/** Where the catalog lives; fixed when the page is built. */
export interface CatalogConfig {
  databaseOrigin: string;
  publishableKey: string;
  releasesPublicBaseUrl: string;
  makerOrigin: string;
  rewardsTrackingEnabled: boolean;
  rewardsTrackingWebEnabled: boolean;
  rewardsTrackingDesktopEnabled: boolean;
  rewardsApiBaseUrl: string;
}

export const catalogConfig: CatalogConfig = {
  databaseOrigin: origins.database,
  publishableKey: origins.databaseKey,
  releasesPublicBaseUrl: origins.storage,
  makerOrigin: origins.maker,
  rewardsTrackingEnabled: false,
  rewardsTrackingWebEnabled: false,
  rewardsTrackingDesktopEnabled: false,
  rewardsApiBaseUrl: "",
};

/** What every reader needs: the configuration and a way to fetch (a seam for tests). */
export interface CatalogContext {
  config: CatalogConfig;
  fetcher: typeof fetch;
}

export const liveCatalog = (): CatalogContext => ({ config: catalogConfig, fetcher: (...args) => fetch(...args) });
