import { Play } from "lucide-react";
import { useCallback, useState } from "react";
import { ProfilePicture } from "../../games/profiles/ProfilePicture";
import { LaunchOptionsNotice } from "../../games/play/LaunchOptionsNotice";
import { RunningSessions } from "../../games/play/RunningSessions";
import { isKenshiProfileRunning } from "../../games/play/kenshiSession";
import { useKenshiSession } from "../../games/play/useKenshiSession";
import { isProfileRunning, launchModeOf, useValheimSession } from "../../games/play/useValheimSession";
import type { Profile } from "../../state/schemas";
import { useFrame } from "../FrameContext";
import { recentPlays } from "../recentLists";
import { livePlays, playButtonLabel, recentPlayLine, storedInstallation } from "./libraryRules";
import { PageHeading } from "../../ui/PageHeading";

interface LaunchHook {
  running(profileId: string): boolean;
  launching: boolean;
  launch(installationPath: string, profile: Profile): Promise<boolean>;
}

export function PlayPage() {
  const { store, registry, actions } = useFrame();
  const valheim = useValheimSession(store.setError);
  const kenshi = useKenshiSession(store.setError);
  const [plays, setPlays] = useState(() => recentPlays.read());
  const reread = useCallback(() => setPlays(recentPlays.read()), []);

  const hooks: Record<string, LaunchHook> = {
    valheim: { running: (id) => isProfileRunning(valheim.status, id), launching: valheim.launching, launch: valheim.launch },
    kenshi: { running: (id) => isKenshiProfileRunning(kenshi.status, id), launching: kenshi.launching, launch: kenshi.launch },
  };

  const rows = livePlays(plays, store.state.profiles);
  const modded = rows.some(({ play, profile }) => play.gameId === "valheim" && launchModeOf(profile) === "profile");

  return (
    <div className="page">
      <PageHeading
        eyebrow="LAUNCHER"
        title="Play"
        text="Hop back into what you were playing. Full profile lists stay under each game."
        icon={<Play size={22} />}
      />
      <div className="play-area">
        <section className="play-panel" aria-label="Recently played">
          <h2 className="section-heading">Recently played</h2>
          <p className="section-text">Resume the profiles you launched most recently.</p>
          {modded && <LaunchOptionsNotice />}
          {rows.length === 0 ? (
            <div className="play-empty">
              <strong>Nothing to hop back into yet</strong>
              <p>Play a profile from a game and it will show up here for a quick resume.</p>
              <button type="button" className="button primary" onClick={() => actions.showArea("home")}>
                Browse games
              </button>
            </div>
          ) : (
            <div className="recent-plays">
              {rows.map(({ play, profile }) => {
                const hook = hooks[play.gameId];
                const running = hook?.running(profile.id) ?? false;
                const installation = storedInstallation(store.state, play.gameId);
                const launch = async () => {
                  if (hook && installation && (await hook.launch(installation.path, profile))) reread();
                };
                return (
                  <div key={profile.id} className="recent-play">
                    <button type="button" className="recent-play-open" onClick={() => actions.openProfileInGame(play.gameId, profile.id)}>
                      <ProfilePicture profile={profile} size="capsule" revision={0} />
                      <span className="recent-play-text">
                        <strong>{profile.name}</strong>
                        <span>{recentPlayLine(registry.game(play.gameId)?.displayName, play, profile, running)}</span>
                      </span>
                    </button>
                    {hook ? (
                      <button
                        type="button"
                        className="button primary"
                        disabled={running || hook.launching || !installation}
                        onClick={() => void launch()}
                      >
                        <Play size={13} /> {playButtonLabel(running, hook.launching)}
                      </button>
                    ) : (
                      <button type="button" className="button" onClick={() => actions.openGame(play.gameId)}>
                        Open game
                      </button>
                    )}
                  </div>
                );
              })}
            </div>
          )}
        </section>
        <RunningSessions shared={valheim} kenshi={kenshi} />
      </div>
    </div>
  );
}
