/** A game's pictures in public/games/, named after its id. */
export const gameArt = (id: string) => ({
  icon: `/games/${id}-icon.jpg`,
  capsule: `/games/${id}-capsule.jpg`,
  hero: `/games/${id}-hero.jpg`,
  logo: `/games/${id}-logo.png`,
  banner: `/games/${id}-hero.jpg`,
});
