import { makeCommandCaller } from "./commandSet";

const call = makeCommandCaller("Profile delete is available in the desktop application.");

export const profileDelete = {
  deleteWorkspace: (gameId: string, profileId: string) => call("delete_game_profile", { gameId, profileId }),
};
