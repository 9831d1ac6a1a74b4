import { fireExternalLink } from "../bridge/links";
import { type RemoteVersion, updateBannerText } from "./updateChannel";

interface UpdateBannerProps {
  remote: RemoteVersion;
  localVersion: string;
  onDetails(): void;
  onDismiss(): void;
}

export function UpdateBanner({ remote, localVersion, onDetails, onDismiss }: UpdateBannerProps) {
  return (
    <div className="update-banner" role="status">
      <div className="update-banner-text">
        <strong>Update available</strong>
        <span>{updateBannerText(remote, localVersion)}</span>
      </div>
      <div className="update-banner-actions">
        <button type="button" className="banner-button primary" onClick={() => fireExternalLink(remote.downloadUrl)}>
          Download update
        </button>
        <button type="button" className="banner-button" onClick={onDetails}>
          Details
        </button>
        <button type="button" className="banner-button" aria-label="Not now, dismiss update notice" onClick={onDismiss}>
          Not now
        </button>
      </div>
    </div>
  );
}
