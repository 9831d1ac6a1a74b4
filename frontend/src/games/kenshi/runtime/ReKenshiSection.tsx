import { Download, RefreshCw } from "lucide-react";
import { useEffect } from "react";
import { isValid } from "../../../state/inspection";
import { useWorkspace } from "../../workspace/WorkspaceContext";
import { useReKenshiCatalogView } from "./ReKenshiCatalogContext";
import { installerFolder, listedReleases, releaseAction, releaseLine, type RuntimeRelease } from "./releaseCatalog";
import { RuntimeRow, RuntimeSection } from "../../runtimes/RuntimeSection";
import { runtimeComponent } from "../../runtimes/runtimeTexts";
import { reKenshiInstalledRow } from "./reKenshiRow";
import { busyControl } from "../../../ui/busyControl";

/** RE_Kenshi: what is installed, the approved releases, their downloads and the installer. */
export function ReKenshiSection() {
  const { connector } = useWorkspace();
  const view = useReKenshiCatalogView();
  const { ensureLoaded } = view;
  useEffect(ensureLoaded, [ensureLoaded]);

  const { inspection } = connector;
  const component = runtimeComponent(inspection, "re-kenshi");
  const installationPath = isValid(inspection) ? inspection.installation.path : "";
  const releases = listedReleases(view.catalog);
  const check = (
    <button
      type="button"
      className="button"
      {...busyControl(view.refreshing)}
      onClick={() => void view.checkReleases()}
    >
      <RefreshCw size={14} /> {view.refreshing ? "Checking…" : "Check releases"}
    </button>
  );

  return (
    <RuntimeSection
      title="RE_Kenshi versions"
      text="Approved tallowbox catalog versions are preferred when published. Cached packages can be reused by profiles and packs that require them."
      aside={check}
    >
      <RuntimeRow label="Installed" texts={reKenshiInstalledRow(component)} />
      {view.openedInstaller !== null && (
        <div className="notice runtime-installer-notice" role="status">
          <span>
            The official RE_Kenshi {view.openedInstaller} installer is open. Select{" "}
            <strong>{installerFolder(installationPath)}</strong>, finish its steps, then verify the result.
          </span>
          <button
            type="button"
            className="button"
            onClick={() => {
              connector.refresh();
              view.forgetOpenedInstaller();
            }}
          >
            Verify installation
          </button>
        </div>
      )}
      {view.loading ? (
        <p className="runtime-loading">Loading RE_Kenshi releases…</p>
      ) : releases.length > 0 ? (
        <ul className="runtime-releases" aria-label="RE_Kenshi releases">
          {releases.map((release, index) => (
            <ReleaseRow
              key={release.version}
              release={release}
              first={index === 0}
              installationVersion={isValid(inspection) ? inspection.installation.version : null}
              reKenshiDetected={component?.detected ?? false}
              installationPath={installationPath}
            />
          ))}
        </ul>
      ) : (
        <div className="empty-state runtime-empty">
          <p>Check for approved RE_Kenshi versions on the tallowbox catalog, or refresh to load a verified package.</p>
          {check}
        </div>
      )}
      <p className="runtime-note">
        Packages must match the published SHA-256 digest from the tallowbox catalog when available. The installer
        handles game-file changes and tallowbox verifies the result.
      </p>
    </RuntimeSection>
  );
}

interface ReleaseRowProps {
  release: RuntimeRelease;
  first: boolean;
  installationVersion: string | null | undefined;
  reKenshiDetected: boolean;
  installationPath: string;
}

function ReleaseRow({ release, first, installationVersion, reKenshiDetected, installationPath }: ReleaseRowProps) {
  const view = useReKenshiCatalogView();
  const action = releaseAction(release, reKenshiDetected);
  const cached = release.cacheState === "available";
  return (
    <li className="runtime-release" aria-label={`RE_Kenshi ${release.version}`}>
      <div className="runtime-status-text">
        <strong>RE_Kenshi {release.version}</strong>
        <span>{releaseLine(release, first, installationVersion)}</span>
      </div>
      <span className={cached ? "badge violet" : "badge"}>{cached ? "Cached" : "Official"}</span>
      {action === "Download" ? (
        <button
          type="button"
          className="button"
          {...busyControl(view.downloading !== null)}
          onClick={() => void view.download(release.version)}
        >
          <Download size={14} /> {view.downloading === release.version ? "Downloading…" : "Download"}
        </button>
      ) : (
        <button
          type="button"
          className="button primary"
          disabled={installationPath === ""}
          onClick={() => void view.install(release.version, installationPath)}
        >
          {action}
        </button>
      )}
    </li>
  );
}
