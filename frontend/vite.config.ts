import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";

// Zod's schema classes reach its JSON Schema conversion from every schema type (and the Standard
// Schema getter), so no bundler can leave that code out, though the page never converts a schema.
// Its two modules are replaced by stubs with the same exports, each failing if it is ever called.
const zodJsonSchemaModules = /[\\/]zod[\\/]v4[\\/]core[\\/](to-json-schema|json-schema-processors)\.js$/;
// The exports that make a function rather than run one: the stub makes one that fails when called.
const zodMethodFactories = new Set(["createToJSONSchemaMethod", "createStandardJSONSchemaMethod"]);

function zodWithoutJsonSchema(): Plugin {
  return {
    name: "zod-without-json-schema",
    enforce: "pre",
    load(id) {
      if (!zodJsonSchemaModules.test(id)) return null;
      const names = [...readFileSync(id, "utf8").matchAll(/^export (?:const|function) (\w+)/gm)].map((m) => m[1]);
      const stubs = names.map(
        (name) => `export const ${name} = ${zodMethodFactories.has(name) ? "() => unavailable" : "unavailable"};`,
      );
      return [
        'const unavailable = () => { throw new Error("This page is built without Zod\'s JSON Schema conversion."); };',
        ...stubs,
      ].join("\n");
    },
  };
}

// Two pages share one chunk (framework, schemas, bridge) and one style sheet. The "e2e" mode is
// the build the test host serves: it reads the outside-service origins from the test host's
// injected settings instead of the compiled-in ones.
export default defineConfig(({ mode }) => ({
  plugins: [zodWithoutJsonSchema(), react()],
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
