import { Download } from "lucide-react";
import { EmptyState, PageHeading } from "../../ui/PageHeading";

/** Remote downloads are not offered yet, so the queue is always empty. */
const QUEUED_JOBS = 0;

export function DownloadsPage() {
  return (
    <div className="page">
      <PageHeading
        eyebrow="ACTIVITY"
        title="Downloads"
        text={`${QUEUED_JOBS} jobs in the queue`}
        icon={<Download size={22} />}
      />
      <div className="notice page-notice">
        Soft launch: remote downloads are not available yet. An empty queue here is expected.
      </div>
      <EmptyState
        title="No downloads yet"
        text="When downloads are available, progress will show here. Install pack from folder and Open folder do not use this queue."
      />
    </div>
  );
}
