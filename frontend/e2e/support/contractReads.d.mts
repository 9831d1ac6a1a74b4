export function unreadMembers(file: string, root: string, atLeast: number): string[];
