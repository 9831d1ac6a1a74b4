/** A count with its noun: "1 mod", "2 mods"; "1 process", "2 processes" where the plural is not an "s" away. */
export const plural = (count: number, one: string, many = `${one}s`): string => `${count} ${count === 1 ? one : many}`;
