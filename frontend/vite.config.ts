import { resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

// Two pages share one chunk (framework, schemas, bridge) and one style sheet. The "e2e" mode is
// the build the test host serves: it reads the outside-service origins from the test host's
// injected settings instead of the compiled-in ones.
export default defineConfig(({ mode }) => ({
  plugins: [react()],
  define: { __TALLOWBOX_E2E__: JSON.stringify(mode === "e2e") },
  build: {
    outDir: mode === "e2e" ? "dist-e2e" : "dist",
    emptyOutDir: true,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    target: "es2022",
    rolldownOptions: {
      input: {
        main: resolve(import.meta.dirname, "index.html"),
        session: resolve(import.meta.dirname, "session.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/shared-[hash].js",
        assetFileNames: "assets/styles-[hash][extname]",
      },
    },
  },
}));
