import js from "@eslint/js";
import globals from "globals";

/**
 * What the rules may not reach in the page: they run in Node as they are. Only the
 * doors that exist for it touch the browser: the platform (clocks, timers, dialogs),
 * the storage and the desktop program's bridge.
 */
const PAGE_OBJECTS = [
  "window",
  "document",
  "location",
  "navigator",
  "localStorage",
  "sessionStorage",
  "indexedDB",
  "requestAnimationFrame",
  "confirm",
  "alert",
  "open",
  "hostBridge",
];
const DOORS = ["game/platform.js", "game/store.js", "game/host.js"];

export default [
  { ignores: ["build/", "node_modules/", "screenshots/"] },
  js.configs.recommended,
  {
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: { ...globals.browser, ...globals.node },
    },
    rules: {
      "no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      eqeqeq: ["error", "smart"],
      "prefer-const": "error",
    },
  },
  {
    files: ["game/**/*.js"],
    ignores: DOORS,
    languageOptions: { globals: { ...globals.node } },
    rules: {
      "no-restricted-globals": ["error", ...PAGE_OBJECTS],
      "no-restricted-properties": [
        "error",
        ...PAGE_OBJECTS.map((property) => ({
          object: "globalThis",
          property,
          message: "The rules reach the page through game/platform.js, store.js or host.js.",
        })),
      ],
    },
  },
  {
    files: ["game/**/*.js"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["**/ui/**"], message: "The rules name events through game/present.js." },
            { group: ["**/online/**"], message: "The rules know nothing of the account site." },
          ],
        },
      ],
    },
  },
  {
    files: ["ui/screen/**/*.js"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            { group: ["**/views/**"], message: "The screen does not depend on the list views." },
          ],
        },
      ],
    },
  },
  {
    files: ["ui/**/*.js"],
    ignores: ["ui/main.js"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/online/**"],
              message: "The account client is started from ui/main.js only.",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["online/**/*.js"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: [
                "**/ui/*.js",
                "**/ui/background/**",
                "**/ui/effects/**",
                "**/ui/settings/**",
                "**/ui/tutorial/**",
                "**/ui/update/**",
              ],
              message: "The account client uses the rules and the screen's building blocks only.",
            },
          ],
        },
      ],
    },
  },
];
