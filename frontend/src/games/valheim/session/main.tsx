import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../../theme/index.css";
import { SessionGuard } from "./SessionGuard";
import { SessionPage } from "./SessionPage";

const root = document.getElementById("root");
if (!root) throw new Error("The session window failed to start.");
createRoot(root).render(
  <StrictMode>
    <SessionGuard>
      <SessionPage />
    </SessionGuard>
  </StrictMode>,
);
