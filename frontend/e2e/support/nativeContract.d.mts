export function readNativeCommandTable(): unknown;
export function readGoldenAnswers(): { command: string; heading: string; ok: boolean; text: string }[];
