export function readNativeCommandTable(): unknown;
export function readGoldenAnswers(): { command: string; heading: string; text: string }[];
