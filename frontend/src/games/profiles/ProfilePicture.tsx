import { useEffect, useState } from "react";
import { inShell } from "../../bridge/shell";
import { valheim } from "../../bridge/valheim";
import type { Profile } from "../../state/schemas";
import { profileTemplateId, templateUrl } from "./pictures";

export type PictureSize = "compact" | "card" | "header" | "capsule";

/**
 * A Valheim profile's own picture file when it has one, else its template. The file's bytes
 * become an in-memory image, released when replaced or no longer shown.
 */
export function useDiskPicture(profile: Profile, revision: number): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const wanted = inShell && profile.gameId === "valheim";
  useEffect(() => {
    if (!wanted) return undefined;
    let current: string | null = null;
    let live = true;
    void valheim.readProfileArt(profile.id).then((result) => {
      if (!live || !result.ok || !Array.isArray(result.value)) return;
      current = URL.createObjectURL(new Blob([new Uint8Array(result.value)], { type: "image/png" }));
      setUrl(current);
    });
    return () => {
      live = false;
      if (current) URL.revokeObjectURL(current);
      setUrl(null);
    };
  }, [wanted, profile.id, revision]);
  return url;
}

export function ProfilePicture({ profile, size, revision }: { profile: Profile; size: PictureSize; revision: number }) {
  const disk = useDiskPicture(profile, revision);
  return <img className={`profile-picture ${size}`} src={disk ?? templateUrl(profileTemplateId(profile))} alt="" draggable={false} />;
}
