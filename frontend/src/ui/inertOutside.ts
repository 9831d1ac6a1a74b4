/**
 * Makes everything but `kept` inert: each sibling of `kept` and of its ancestors up to the body.
 * Answers the undo, which leaves alone the elements that were inert already.
 */
export function holdPageOutside(kept: HTMLElement): () => void {
  const made: Element[] = [];
  for (let inside: Element = kept; inside.parentElement && inside !== document.body; inside = inside.parentElement) {
    for (const sibling of inside.parentElement.children) {
      if (sibling === inside || sibling.hasAttribute("inert")) continue;
      sibling.setAttribute("inert", "");
      made.push(sibling);
    }
  }
  return () => {
    for (const element of made) element.removeAttribute("inert");
  };
}
