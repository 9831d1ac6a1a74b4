import { FolderOpen } from "lucide-react";
import { Fragment } from "react";
import type { Profile } from "../../state/schemas";
import { pinLabel } from "../../state/pins";
import { runtimeLabel } from "../profiles/profileRules";
import { isBepinexProfile } from "./bepinexProfile";
import { useWorkspace } from "../workspace/WorkspaceContext";

function createdText(createdAt: string): string {
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? createdAt : date.toLocaleDateString();
}

export function DetailsTab({
  profile,
  modCount,
  onOpenFolder,
}: {
  profile: Profile;
  modCount: number;
  onOpenFolder(): void;
}) {
  const workspace = useWorkspace();
  const steamBuild = profile.steamBuildId?.trim();
  const packId = typeof profile.settings.packId === "string" ? profile.settings.packId : "";
  const facts: [string, string][] = [
    ["Game", workspace.game.displayName],
    ["Runtime", runtimeLabel(profile, workspace.adapter)],
    ["Mods", String(modCount)],
    ["Installation", workspace.ready ? "Connected" : "Not connected"],
    ["Pinned game version", pinLabel(profile) ?? "Not set yet"],
    ...(steamBuild ? ([["Steam build pin", steamBuild]] as [string, string][]) : []),
    ["Created", createdText(profile.createdAt)],
    ...(packId !== "" ? ([["Pack", packId]] as [string, string][]) : []),
    ["Profile id", profile.id],
  ];
  return (
    <>
      <dl className="facts profile-facts">
        {facts.map(([term, value]) => (
          <Fragment key={term}>
            <dt>{term}</dt>
            <dd>{value}</dd>
          </Fragment>
        ))}
      </dl>
      {isBepinexProfile(profile) ? (
        <div className="launch-note">
          <h2>Modded launch</h2>
          <p>This profile uses its own BepInEx and mods. Playing does not change your main Valheim install.</p>
          <button type="button" className="button" onClick={onOpenFolder}>
            <FolderOpen size={14} /> Open folder
          </button>
        </div>
      ) : (
        <div className="launch-note">
          <h2>Default launch</h2>
          <p>This profile launches Valheim without BepInEx mods.</p>
        </div>
      )}
    </>
  );
}
