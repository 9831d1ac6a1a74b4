import { type Dispatch, type SetStateAction, useMemo, useRef } from "react";
import type { PageError } from "../bridge/errors";
import { profileDelete } from "../bridge/profileDelete";
import { inShell } from "../bridge/shell";
import {
  type Inspection,
  inspectionPin,
  installationRecord,
  isValid,
  parseInspection,
  sameInstallation,
} from "../state/inspection";
import { ensurePin, updatePin } from "../state/pins";
import { normaliseProfileName, PROFILE_NAME_LIMIT } from "../games/profiles/profileRules";
import type { ProfileActions } from "../context/actions";
import { type GameRegistry, supportsProfiles } from "../context/games";
import { newProfile } from "../state/factories";
import type { AppState, Profile } from "../state/schemas";
import type { StateStoreView } from "../state/useStateStore";
import type { NavigationState } from "../context/navigation";
import { recentProfiles } from "../context/recentLists";

function editProfile(doc: AppState, profileId: string, change: (profile: Profile) => Profile): AppState {
  let changed = false;
  const profiles = doc.profiles.map((profile) => {
    if (profile.id !== profileId) return profile;
    const next = change(profile);
    changed ||= next !== profile;
    return next;
  });
  return changed ? { ...doc, profiles } : doc;
}

/** Stores a valid installation as the game's one record and remembers its folder. */
export function withInstallation(doc: AppState, inspection: Inspection): AppState {
  const record = installationRecord(inspection);
  const stored = doc.installations.find((entry) => entry.gameId === record.gameId);
  if (stored && sameInstallation(record, stored) && doc.settings.installationOverrides[record.gameId] === record.path)
    return doc;
  return {
    ...doc,
    installations: [...doc.installations.filter((entry) => entry.gameId !== record.gameId), record],
    settings: {
      ...doc.settings,
      installationOverrides: { ...doc.settings.installationOverrides, [record.gameId]: record.path },
    },
  };
}

function invalidProfile(message: string): PageError {
  return { code: "INVALID_PROFILE", message };
}

export function useProfileActions(
  store: StateStoreView,
  navigation: NavigationState,
  setNavigation: Dispatch<SetStateAction<NavigationState>>,
  registry: GameRegistry,
): ProfileActions {
  // Handlers read the latest inspection and document when they run, not when they were made.
  const latest = useRef({ navigation, state: store.state });
  latest.current = { navigation, state: store.state };
  const { update, setError } = store;

  return useMemo(() => {
    const inspection = () => parseInspection(latest.current.navigation.inspection);
    const fail = (error: PageError) => {
      setError(error);
      return false;
    };
    return {
      persistInspection: (found) =>
        isValid(found) ? update((doc) => withInstallation(doc, found)) : Promise.resolve(false),
      ensurePin: (profileId) => {
        const current = inspection();
        return isValid(current)
          ? update((doc) => editProfile(doc, profileId, (p) => ensurePin(p, current)))
          : Promise.resolve(false);
      },
      updatePin: (profileId) => {
        const current = inspection();
        return isValid(current)
          ? update((doc) => editProfile(doc, profileId, (p) => updatePin(p, current)))
          : Promise.resolve(false);
      },
      createProfile: async (gameId, name, runtime, templateId, profileId) => {
        const adapter = registry.adapter(gameId);
        if (!adapter || !supportsProfiles(adapter)) return null;
        const current = inspection();
        const pin = isValid(current) && current.installation.gameId === gameId ? inspectionPin(current) : undefined;
        let profile: Profile;
        try {
          profile = newProfile(gameId, name.trim(), adapter.profileSeed(runtime), templateId, pin, profileId);
        } catch {
          setError(invalidProfile("Enter a profile name."));
          return null;
        }
        const saved = await update((doc) => ({ ...doc, profiles: [...doc.profiles, profile] }));
        if (!saved) return null;
        setNavigation((n) => ({
          ...n,
          tab: "Profiles",
          openedProfileId: profile.id,
          selectedModId: null,
          detailsKind: n.detailsKind === "mod" ? null : n.detailsKind,
        }));
        try {
          recentProfiles.record(profile.id, profile.gameId, profile.name, "opened");
        } catch {
          // A full browser storage only loses the recent entry.
        }
        return profile.id;
      },
      renameProfile: async (profileId, typed) => {
        const name = normaliseProfileName(typed);
        const profile = latest.current.state.profiles.find((p) => p.id === profileId);
        if (!profile) return false;
        if (name === "") return fail(invalidProfile("Enter a profile name."));
        const taken = latest.current.state.profiles.some(
          (p) => p.id !== profileId && p.gameId === profile.gameId && p.name.toLowerCase() === name.toLowerCase(),
        );
        if (taken) return fail(invalidProfile("Another profile already uses that name."));
        return update((doc) =>
          editProfile(doc, profileId, (p) => (p.name === name ? p : { ...p, name: name.slice(0, PROFILE_NAME_LIMIT) })),
        );
      },
      changePicture: (profileId, templateId) =>
        update((doc) =>
          editProfile(doc, profileId, (p) =>
            p.settings.artTemplateId === templateId
              ? p
              : { ...p, settings: { ...p.settings, artTemplateId: templateId } },
          ),
        ),
      deleteProfile: async (profileId, skipTypingNext) => {
        const profile = latest.current.state.profiles.find((p) => p.id === profileId);
        if (!profile) return false;
        if (!supportsProfiles(registry.adapter(profile.gameId))) {
          const withProfiles = registry.adapters().filter(supportsProfiles);
          const names = registry.namesInText(withProfiles.map((adapter) => adapter.game));
          return fail(invalidProfile(`Only ${names} profiles can be deleted in this build.`));
        }
        if (inShell) {
          const removed = await profileDelete.deleteWorkspace(profile.gameId, profile.id);
          if (!removed.ok) return fail(removed.error);
        }
        const saved = await update((doc) => ({
          ...doc,
          profiles: doc.profiles.filter((p) => p.id !== profileId),
          settings:
            skipTypingNext && !doc.settings.profileDeleteSkipTyping
              ? { ...doc.settings, profileDeleteSkipTyping: true }
              : doc.settings,
        }));
        if (!saved) return false;
        setNavigation((n) =>
          n.openedProfileId === profileId
            ? {
                ...n,
                openedProfileId: null,
                selectedModId: null,
                detailsKind: n.detailsKind === "mod" ? null : n.detailsKind,
              }
            : n,
        );
        setError(null);
        return true;
      },
    };
  }, [update, setError, setNavigation, registry]);
}
