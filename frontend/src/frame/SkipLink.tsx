import { focusElement } from "../ui/focusables";

/** The first Tab stop of the window: it takes the keyboard past the title bar and the rail to the area. */
export function SkipLink({ target }: { target: string }) {
  return (
    <a
      className="skip-link"
      href={`#${target}`}
      onClick={(event) => {
        event.preventDefault();
        const content = document.getElementById(target);
        if (content) focusElement(content);
      }}
    >
      Skip to content
    </a>
  );
}
