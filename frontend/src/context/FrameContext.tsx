import { createContext, useContext } from "react";
import type { AppInfo } from "../bridge/app";
import type { NavigationActions } from "./actions";
import type { GameRegistry } from "./games";
import type { UpdateCheck } from "../services/updateChannel";
import type { StateStoreView } from "../state/useStateStore";
import type { Area, NavigationState } from "./navigation";

/** What every page of the main window gets from the frame. */
export interface FrameContextValue {
  store: StateStoreView;
  registry: GameRegistry;
  navigation: NavigationState;
  area: Area;
  actions: NavigationActions;
  appInfo: AppInfo | null;
  update: {
    check: UpdateCheck | null;
    /** Runs the check again (the settings page) and shows its result. */
    recheck(): Promise<UpdateCheck | null>;
  };
}

export const FrameContext = createContext<FrameContextValue | null>(null);

export function useFrame(): FrameContextValue {
  const value = useContext(FrameContext);
  if (!value) throw new Error("useFrame outside the application frame");
  return value;
}
