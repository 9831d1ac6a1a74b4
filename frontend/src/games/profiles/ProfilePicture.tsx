import { type RefObject, useEffect, useRef, useState } from "react";
import { inShell } from "../../bridge/shell";
import { useFrame } from "../../context/FrameContext";
import type { Profile } from "../../state/schemas";
import { queuePictureRead } from "./pictureReads";
import { profileTemplateId, templateUrl } from "./pictures";

export type PictureSize = "compact" | "card" | "header" | "capsule";

// One observer for every picture: a library of hundreds of cards needs no observer per card.
const waitingToBeSeen = new Map<Element, () => void>();
let pictureObserver: IntersectionObserver | null = null;

function watchUntilSeen(element: Element, seen: () => void): () => void {
  pictureObserver ??= new IntersectionObserver((records) => {
    for (const record of records) {
      if (!record.isIntersecting) continue;
      waitingToBeSeen.get(record.target)?.();
      waitingToBeSeen.delete(record.target);
      pictureObserver?.unobserve(record.target);
    }
  });
  waitingToBeSeen.set(element, seen);
  pictureObserver.observe(element);
  return () => {
    waitingToBeSeen.delete(element);
    pictureObserver?.unobserve(element);
  };
}

/** Whether the element has come into the window (and stays so once it has). */
function useSeen(element: RefObject<HTMLElement | null>): boolean {
  const [seen, setSeen] = useState(typeof IntersectionObserver === "undefined");
  useEffect(() => {
    const target = element.current;
    if (seen || !target) return undefined;
    return watchUntilSeen(target, () => setSeen(true));
  }, [element, seen]);
  return seen;
}

/**
 * The profile's own picture file when its game keeps one, else its template. The file is read once
 * the picture comes into view, a few reads at a time; its bytes become an in-memory image, released
 * when replaced or no longer shown.
 */
function useDiskPicture(profile: Profile, revision: number, element: RefObject<HTMLElement | null>): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const pictures = useFrame().registry.adapter(profile.gameId)?.pictures;
  const wanted = inShell && pictures !== undefined;
  const seen = useSeen(element);
  // biome-ignore lint/correctness/useExhaustiveDependencies(revision): a new revision reads the changed file again
  useEffect(() => {
    if (!wanted || !pictures || !seen) return undefined;
    let current: string | null = null;
    const cancel = queuePictureRead(
      () => pictures.read(profile.id),
      (result) => {
        if (!result.ok || !Array.isArray(result.value)) return;
        current = URL.createObjectURL(new Blob([new Uint8Array(result.value)], { type: "image/png" }));
        setUrl(current);
      },
    );
    return () => {
      cancel();
      if (current) URL.revokeObjectURL(current);
      setUrl(null);
    };
  }, [wanted, pictures, seen, profile.id, revision]);
  return url;
}

export function ProfilePicture({ profile, size, revision }: { profile: Profile; size: PictureSize; revision: number }) {
  const element = useRef<HTMLImageElement>(null);
  const disk = useDiskPicture(profile, revision, element);
  return (
    <img
      ref={element}
      className={`profile-picture ${size}`}
      src={disk ?? templateUrl(profileTemplateId(profile))}
      alt=""
      draggable={false}
    />
  );
}
