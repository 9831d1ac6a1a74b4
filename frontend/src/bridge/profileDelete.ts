import { makeCommandCaller } from "./commandCaller";
import { appCommands } from "./commandTable";

const call = makeCommandCaller(appCommands, "Profile delete is available in the desktop application.");

export const profileDelete = {
  deleteWorkspace: (gameId: string, profileId: string) => call("delete_game_profile", { gameId, profileId }),
};
