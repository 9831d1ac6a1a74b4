import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
  define: { __TALLOWBOX_E2E__: "false" },
  test: { environment: "jsdom", include: ["src/**/*.test.{ts,tsx}"] },
});
