import { useFrame } from "../context/FrameContext";

/** The store's error: stays until a page clears it or, for a failed save's, a later save succeeds. */
export function ErrorBanner() {
  const { store } = useFrame();
  if (!store.error) return null;
  return (
    <div className="error-banner" role="alert">
      <strong>Local operation failed.</strong> {store.error.message}
    </div>
  );
}
