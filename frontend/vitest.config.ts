import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
  define: { __TALLOWBOX_E2E__: "false" },
  // Most tests are pure rules; those that render or touch the browser's storage ask for jsdom in their
  // first line, which the others would only wait for.
  test: { environment: "node", include: ["src/**/*.test.{ts,tsx}"] },
});
