import { useEffect, useMemo } from "react";
import { AccountProvider } from "../account/AccountContext";
import { useAccountState } from "../account/useAccountState";
import { installDragRegions } from "../bridge/window";
import { useEachGame } from "../context/games";
import { gameRegistry } from "../games/registry";
import { UpdateBanner } from "../services/UpdateBanner";
import { bridgeStateStorage } from "../state/bridgeStorage";
import { useStateStore } from "../state/useStateStore";
import { Announcer } from "../ui/Announcer";
import { useFocusRescue } from "../ui/useFocusRescue";
import { AreaView } from "./AreaView";
import { DetailsPanel } from "./DetailsPanel";
import { detailsContent } from "./details";
import { ErrorBanner } from "./ErrorBanner";
import { Footer } from "./Footer";
import { FrameContext, type FrameContextValue } from "../context/FrameContext";
import { GameRail } from "./GameRail";
import { SkipLink } from "./SkipLink";
import { StartupPage } from "./StartupPage";
import { StartupTitleBar, TitleBar } from "./TitleBar";
import { useNavigation } from "./useNavigation";
import { useUpdateCheck } from "./useUpdateCheck";

const CONTENT_ID = "content";

/** The root of the main window: it owns the state store, the navigation, the account and the update check. */
export function AppFrame() {
  const store = useStateStore(bridgeStateStorage);
  useEachGame(gameRegistry, (adapter) => adapter.useModsSync, store);
  const { navigation, area, actions } = useNavigation(store, gameRegistry);
  const updates = useUpdateCheck();
  const account = useAccountState();
  useEffect(() => installDragRegions(), []);
  useFocusRescue();

  const context: FrameContextValue = useMemo(
    () => ({
      store,
      registry: gameRegistry,
      navigation,
      area,
      actions,
      appInfo: updates.info,
      update: { check: updates.check, recheck: updates.recheck },
    }),
    [store, navigation, area, actions, updates.info, updates.check, updates.recheck],
  );

  if (!store.ready) {
    return (
      <div className="app-frame">
        <StartupTitleBar />
        <StartupPage error={store.loadFailed ? store.error : null} stateFile={store.stateFile} />
      </div>
    );
  }

  const content = detailsContent(area, navigation, store.state);
  const panelOn = store.state.settings.contextPanel;
  const showBanner = updates.check?.status === "update-available" && !updates.dismissed;

  return (
    <FrameContext.Provider value={context}>
      <AccountProvider account={account}>
        <div className="app-frame">
          <SkipLink target={CONTENT_ID} />
          <TitleBar />
          <div className="app-row">
            <GameRail />
            <div className="app-body">
              <ErrorBanner />
              {showBanner && updates.check?.status === "update-available" && (
                <UpdateBanner
                  remote={updates.check.remote}
                  localVersion={updates.check.localVersion}
                  onDetails={() => actions.showArea("settings")}
                  onDismiss={updates.dismiss}
                />
              )}
              <main className="app-main" id={CONTENT_ID} tabIndex={-1}>
                <AreaView />
              </main>
            </div>
            {content && panelOn && <DetailsPanel content={content} />}
          </div>
          <Footer offerDetails={content !== null && !panelOn} />
          <Announcer />
        </div>
      </AccountProvider>
    </FrameContext.Provider>
  );
}
