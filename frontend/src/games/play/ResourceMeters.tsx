import type { SessionResources } from "./meters";
import { meterReadings } from "./meters";

/** CPU, memory and process count of the running game; all zero while nothing runs. */
export function ResourceMeters({
  resources,
  compact = false,
}: {
  resources: SessionResources | null;
  compact?: boolean;
}) {
  return (
    <div className={compact ? "meters compact" : "meters"}>
      {meterReadings(resources).map((meter) => (
        <div className="meter" key={meter.label} data-meter={meter.label}>
          <div className="meter-label">
            <span>{meter.label}</span>
            <strong>{meter.text}</strong>
          </div>
          <div className="meter-track" aria-hidden="true">
            <div className="meter-bar" style={{ width: `${meter.width}%` }} />
          </div>
        </div>
      ))}
    </div>
  );
}
