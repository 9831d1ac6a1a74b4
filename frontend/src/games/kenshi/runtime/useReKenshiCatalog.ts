import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { type CommandResult, isNativeRequired, type PageError } from "../../../bridge/errors";
import * as kenshi from "../commands";
import { catalogConfig, liveCatalog } from "../../../catalog/config";
import { readCatalogEntries } from "../../../catalog/entries";
import {
  buildHostedCatalog,
  findRelease,
  parseRuntimeCatalog,
  type RuntimeCatalog,
  type RuntimeRelease,
  withNativeCacheStates,
} from "./releaseCatalog";

export interface ReKenshiCatalogView {
  /** What the page lists: the native catalog, or its own copy of the hosted one. */
  catalog: RuntimeCatalog | null;
  loading: boolean;
  refreshing: boolean;
  downloading: string | null;
  openedInstaller: string | null;
  /** Loads once per workspace, when the Runtimes tab is first shown. */
  ensureLoaded(): void;
  checkReleases(): Promise<void>;
  download(version: string): Promise<void>;
  install(version: string, installationPath: string): Promise<void>;
  forgetOpenedInstaller(): void;
}

async function hostedCatalog(): Promise<RuntimeCatalog | null> {
  const answer = await readCatalogEntries(liveCatalog(), "kenshi");
  return buildHostedCatalog(answer.entries, {
    storageBase: catalogConfig.releasesPublicBaseUrl,
    makerOrigin: catalogConfig.makerOrigin,
    now: new Date().toISOString(),
  });
}

const mismatch = (version: string): PageError => ({
  code: "RUNTIME_VERIFY",
  message: `The official RE_Kenshi ${version} package does not match the digest approved in the tallowbox catalog.`,
});

/**
 * The RE_Kenshi release list of a Kenshi workspace. The native side never stores a catalog a page
 * hands it, so the page lists its own copy of the hosted one, and a download first
 * makes sure the native catalog (listed, refreshed when it lacks the version) holds the very
 * package the hosted catalog approves, since the native side downloads only from its own catalog.
 */
export function useReKenshiCatalog(setError: (error: PageError | null) => void): ReKenshiCatalogView {
  const [own, setOwn] = useState<RuntimeCatalog | null>(null);
  const [native, setNative] = useState<RuntimeCatalog | null>(null);
  const [loading, setLoading] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [downloading, setDownloading] = useState<string | null>(null);
  const [openedInstaller, setOpenedInstaller] = useState<string | null>(null);
  const ownRef = useRef(own);
  ownRef.current = own;
  const started = useRef(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  /** Shows a native catalog answer; gives it, or null after showing a failure. */
  const takeNative = useCallback(
    (
      result: CommandResult<unknown>,
      quiet: (error: PageError) => boolean = isNativeRequiredError,
    ): RuntimeCatalog | null => {
      if (!alive.current) return null;
      if (!result.ok) {
        if (!quiet(result.error)) setError(result.error);
        return null;
      }
      const parsed = parseRuntimeCatalog(result.value);
      if (parsed) setNative(parsed);
      return parsed;
    },
    [setError],
  );

  const adoptHosted = useCallback(
    async (hosted: RuntimeCatalog) => {
      if (!alive.current) return;
      setOwn(hosted);
      takeNative(await kenshi.listReKenshiReleases());
    },
    [takeNative],
  );

  const load = useCallback(async () => {
    setLoading(true);
    const hosted = await hostedCatalog();
    if (hosted) await adoptHosted(hosted);
    else takeNative(await kenshi.listReKenshiReleases());
    if (alive.current) setLoading(false);
  }, [adoptHosted, takeNative]);

  const ensureLoaded = useCallback(() => {
    if (started.current) return;
    started.current = true;
    void load();
  }, [load]);

  const checkReleases = useCallback(async () => {
    setError(null);
    setRefreshing(true);
    const hosted = await hostedCatalog();
    if (hosted) {
      await adoptHosted(hosted);
    } else {
      const refreshed = await kenshi.refreshReKenshiReleases();
      if (refreshed.ok || !isNativeRequired(refreshed)) {
        if (takeNative(refreshed, () => false) && alive.current) setOwn(null);
      } else {
        takeNative(await kenshi.listReKenshiReleases());
      }
    }
    if (alive.current) setRefreshing(false);
  }, [adoptHosted, setError, takeNative]);

  /** Whether the native catalog now holds the approved package of this version. */
  const nativeHolds = useCallback(
    async (approved: RuntimeRelease): Promise<boolean> => {
      let listed = takeNative(await kenshi.listReKenshiReleases(), () => false);
      if (!listed) return false;
      if (!findRelease(listed, approved.version)) {
        listed = takeNative(await kenshi.refreshReKenshiReleases(), () => false);
        if (!listed) return false;
      }
      const found = findRelease(listed, approved.version);
      // Without the version the download itself answers why.
      if (found && found.asset.sha256.toLowerCase() !== approved.asset.sha256.toLowerCase()) {
        setError(mismatch(approved.version));
        return false;
      }
      return true;
    },
    [setError, takeNative],
  );

  const download = useCallback(
    async (version: string) => {
      setDownloading(version);
      setError(null);
      try {
        const approved = findRelease(ownRef.current, version);
        if (approved && !(await nativeHolds(approved))) return;
        const cached = await kenshi.cacheReKenshiRelease({ version });
        if (!alive.current) return;
        if (!cached.ok) setError(cached.error);
        takeNative(await kenshi.listReKenshiReleases(), () => true);
      } finally {
        if (alive.current) setDownloading(null);
      }
    },
    [nativeHolds, setError, takeNative],
  );

  const install = useCallback(
    async (version: string, installationPath: string) => {
      if (installationPath === "") return;
      setError(null);
      const opened = await kenshi.openReKenshiInstaller({ version, installationPath });
      if (!alive.current) return;
      if (opened.ok) setOpenedInstaller(version);
      else setError(opened.error);
    },
    [setError],
  );

  const catalog = useMemo(() => (own ? withNativeCacheStates(own, native) : native), [own, native]);

  return {
    catalog,
    loading,
    refreshing,
    downloading,
    openedInstaller,
    ensureLoaded,
    checkReleases,
    download,
    install,
    forgetOpenedInstaller: useCallback(() => setOpenedInstaller(null), []),
  };
}

function isNativeRequiredError(error: PageError): boolean {
  return error.code === "NATIVE_REQUIRED";
}
