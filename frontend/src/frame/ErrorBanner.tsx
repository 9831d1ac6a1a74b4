import { useFrame } from "../context/FrameContext";

/** The store's error: stays until a later successful save or a page clears it. */
export function ErrorBanner() {
  const { store } = useFrame();
  if (!store.error) return null;
  return (
    <div className="error-banner" role="alert">
      <strong>Local operation failed.</strong> {store.error.message}
    </div>
  );
}
