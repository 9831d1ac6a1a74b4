import { loadStateText, saveStateText, stateTextLocation } from "../bridge/app";
import type { StateStorage } from "./store";

/** The state file inside the shell, browser storage in the preview. */
export const bridgeStateStorage: StateStorage = {
  load: loadStateText,
  save: saveStateText,
  location: stateTextLocation,
};
