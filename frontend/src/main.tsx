import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./theme/index.css";
import { AppFrame } from "./frame/AppFrame";
import { ErrorBoundary } from "./frame/ErrorBoundary";

const root = document.getElementById("root");
if (!root) throw new Error("tallowbox could not start. Restart the app and try again.");
createRoot(root).render(
  <StrictMode>
    <ErrorBoundary>
      <AppFrame />
    </ErrorBoundary>
  </StrictMode>,
);
