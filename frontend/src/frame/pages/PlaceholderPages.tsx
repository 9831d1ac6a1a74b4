import { Download, House, Play, Plus } from "lucide-react";
import { RunningSessions } from "../../games/play/RunningSessions";
import { EmptyState, PageHeading } from "./PageHeading";

// Pages whose contents arrive with their own views; until then each says plainly what is missing.

export function HomePage() {
  return (
    <div className="page">
      <PageHeading eyebrow="YOUR LIBRARY" title="Home" text="Your games and profiles in one place." icon={<House size={22} />} />
      <EmptyState title="Your library is on its way" text="Open a game from the rail to see its workspace." />
    </div>
  );
}

export function AddGamePage() {
  return (
    <div className="page">
      <PageHeading eyebrow="GAMES" title="Add game" text="Connect and manage game installs here." icon={<Plus size={22} />} />
      <EmptyState title="Kenshi and Valheim are supported now" text="Open a game from the rail to connect its installation." />
    </div>
  );
}

export function PlayPage() {
  return (
    <div className="page">
      <PageHeading
        eyebrow="LAUNCHER"
        title="Play"
        text="Hop back into what you were playing. Full profile lists stay under each game."
        icon={<Play size={22} />}
      />
      <EmptyState title="Nothing to hop back into yet" text="Play a profile from a game and it will show up here for a quick resume." />
      <RunningSessions />
    </div>
  );
}

export function DownloadsPage() {
  return (
    <div className="page">
      <PageHeading eyebrow="ACTIVITY" title="Downloads" text="0 jobs in the queue" icon={<Download size={22} />} />
      <EmptyState
        title="No downloads yet"
        text="When downloads are available, progress will show here. Install pack from folder and Open folder do not use this queue."
      />
    </div>
  );
}
