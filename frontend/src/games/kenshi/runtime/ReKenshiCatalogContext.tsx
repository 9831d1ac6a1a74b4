import { createContext, type ReactNode, useContext } from "react";
import { useFrame } from "../../../context/FrameContext";
import { type ReKenshiCatalogView, useReKenshiCatalog } from "./useReKenshiCatalog";

const ReKenshiCatalogContext = createContext<ReKenshiCatalogView | null>(null);

/** Keeps the RE_Kenshi release list and its running download while a game's workspace is shown. */
export function ReKenshiCatalogProvider({ children }: { children: ReactNode }) {
  const { store } = useFrame();
  const view = useReKenshiCatalog(store.setError);
  return <ReKenshiCatalogContext.Provider value={view}>{children}</ReKenshiCatalogContext.Provider>;
}

export function useReKenshiCatalogView(): ReKenshiCatalogView {
  const value = useContext(ReKenshiCatalogContext);
  if (!value) throw new Error("useReKenshiCatalogView outside a game workspace");
  return value;
}
