import { useEffect } from "react";

interface LightboxProps {
  src: string;
  alt: string;
  caption: string;
  onClose(): void;
}

/** One gallery picture over the page; Escape or the backdrop closes it. */
export function Lightbox({ src, alt, caption, onClose }: LightboxProps) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className="lightbox" role="dialog" aria-modal="true" aria-label={caption || alt}>
      <button type="button" className="lightbox-backdrop" aria-label="Close gallery image" onClick={onClose} />
      <figure className="lightbox-figure">
        <img src={src} alt={alt} referrerPolicy="no-referrer" />
        {caption && <figcaption>{caption}</figcaption>}
      </figure>
    </div>
  );
}
