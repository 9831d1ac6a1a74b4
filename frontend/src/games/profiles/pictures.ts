import type { Profile } from "../../state/schemas";

export interface PictureTemplate {
  id: string;
  label: string;
}

export const PICTURE_TEMPLATES: readonly PictureTemplate[] = [
  { id: "burning-longship", label: "Burning longship" },
  { id: "sunlit-forest", label: "Sunlit forest" },
  { id: "mist-forest", label: "Mist forest" },
  { id: "snow-peak", label: "Snow peak" },
  { id: "lake-boat", label: "Lake boat" },
  { id: "beached-longship", label: "Beached longship" },
];

export const templateUrl = (id: string): string => `/assets/profile-icons/${id}.png`;

export const isTemplateId = (id: unknown): id is string =>
  typeof id === "string" && PICTURE_TEMPLATES.some((t) => t.id === id);

/** A stable pick from the id: a 32-bit string hash over its UTF-16 code units. */
export function defaultTemplateIndex(profileId: string): number {
  let hash = 0;
  for (let i = 0; i < profileId.length; i += 1) hash = (Math.imul(hash, 31) + profileId.charCodeAt(i)) >>> 0;
  return hash % PICTURE_TEMPLATES.length;
}

export function profileTemplateId(profile: Pick<Profile, "id" | "settings">): string {
  const chosen = profile.settings.artTemplateId;
  return isTemplateId(chosen)
    ? chosen
    : (PICTURE_TEMPLATES[defaultTemplateIndex(profile.id)]?.id ?? "burning-longship");
}

export function randomTemplateId(random: () => number = Math.random): string {
  const index = Math.min(PICTURE_TEMPLATES.length - 1, Math.floor(random() * PICTURE_TEMPLATES.length));
  return PICTURE_TEMPLATES[index]?.id ?? "burning-longship";
}
