import { useEffect, useState } from "react";
import { inShell } from "../../bridge/shell";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { profileTemplateId, templateUrl } from "./pictures";

export type PictureSize = "compact" | "card" | "header" | "capsule";

/**
 * The profile's own picture file when its game keeps one, else its template. The file's bytes
 * become an in-memory image, released when replaced or no longer shown.
 */
export function useDiskPicture(profile: Profile, revision: number): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const pictures = useFrame().registry.adapter(profile.gameId)?.pictures;
  const wanted = inShell && pictures !== undefined;
  // biome-ignore lint/correctness/useExhaustiveDependencies(revision): a new revision reads the changed file again
  useEffect(() => {
    if (!wanted || !pictures) return undefined;
    let current: string | null = null;
    let live = true;
    void pictures.read(profile.id).then((result) => {
      if (!live || !result.ok || !Array.isArray(result.value)) return;
      current = URL.createObjectURL(new Blob([new Uint8Array(result.value)], { type: "image/png" }));
      setUrl(current);
    });
    return () => {
      live = false;
      if (current) URL.revokeObjectURL(current);
      setUrl(null);
    };
  }, [wanted, pictures, profile.id, revision]);
  return url;
}

export function ProfilePicture({ profile, size, revision }: { profile: Profile; size: PictureSize; revision: number }) {
  const disk = useDiskPicture(profile, revision);
  return (
    <img
      className={`profile-picture ${size}`}
      src={disk ?? templateUrl(profileTemplateId(profile))}
      alt=""
      draggable={false}
    />
  );
}
