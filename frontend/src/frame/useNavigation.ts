import { useCallback, useMemo, useState } from "react";
import type { GameRegistry } from "../context/games";
import type { StateStoreView } from "../state/useStateStore";
import type { NavigationActions } from "../context/actions";
import { effectiveArea, initialNavigation, type NavigationState } from "../context/navigation";
import { useProfileActions } from "./profileActions";
import { recentProfiles } from "../context/recentLists";

export function useNavigation(store: StateStoreView, registry: GameRegistry) {
  const [navigation, setNavigation] = useState<NavigationState>(initialNavigation);
  const area = effectiveArea(navigation, store.state, registry);
  const { update } = store;
  const profileActions = useProfileActions(store, navigation, setNavigation, registry);

  const recordOpened = useCallback(
    (profileId: string) => {
      const profile = store.state.profiles.find((p) => p.id === profileId);
      if (!profile) return;
      try {
        recentProfiles.record(profile.id, profile.gameId, profile.name, "opened");
      } catch {
        // The recent list is a convenience; a full storage must not block opening the profile.
      }
    },
    [store.state.profiles],
  );

  const showDetails = useCallback(() => {
    void update((doc) =>
      doc.settings.contextPanel ? doc : { ...doc, settings: { ...doc.settings, contextPanel: true } },
    );
  }, [update]);

  const actions: NavigationActions = useMemo(
    () => ({
      showArea: (kind) => setNavigation((n) => ({ ...n, area: { kind } })),
      openGame: (gameId) => {
        setNavigation((n) => ({
          ...n,
          area: { kind: "game", gameId },
          tab: "Overview",
          openedProfileId: null,
          selectedModId: null,
          detailsKind: null,
          inspection: null,
        }));
        void update((doc) => ({ ...doc, lastGameId: gameId }));
      },
      setTab: (tab) => setNavigation((n) => ({ ...n, tab, ...(tab === "Profiles" ? {} : { openedProfileId: null }) })),
      openProfile: (profileId) => {
        setNavigation((n) => ({
          ...n,
          openedProfileId: profileId,
          selectedModId: null,
          detailsKind: n.detailsKind === "mod" ? null : n.detailsKind,
        }));
        if (profileId !== null) recordOpened(profileId);
      },
      openProfileInGame: (gameId, profileId) => {
        setNavigation((n) => ({
          ...n,
          area: { kind: "game", gameId },
          tab: profileId === null ? "Overview" : "Profiles",
          openedProfileId: profileId,
          selectedModId: null,
          detailsKind: null,
          inspection: null,
        }));
        void update((doc) => ({ ...doc, lastGameId: gameId }));
        if (profileId !== null) recordOpened(profileId);
      },
      selectMod: (packageId) => {
        if (packageId === null) {
          setNavigation((n) => ({
            ...n,
            selectedModId: null,
            detailsKind: n.detailsKind === "mod" ? null : n.detailsKind,
          }));
          return;
        }
        setNavigation((n) => ({ ...n, selectedModId: packageId, detailsKind: "mod" }));
        showDetails();
      },
      showWarnings: () => {
        setNavigation((n) => ({ ...n, detailsKind: "warnings", selectedModId: null }));
        showDetails();
      },
      showDetails,
      hideDetails: () => {
        void update((doc) =>
          doc.settings.contextPanel ? { ...doc, settings: { ...doc.settings, contextPanel: false } } : doc,
        );
      },
      reportInspection: (inspection) => setNavigation((n) => ({ ...n, inspection })),
      ...profileActions,
    }),
    [update, recordOpened, showDetails, profileActions],
  );

  return { navigation, area, actions };
}
