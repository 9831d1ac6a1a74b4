/** Picture reads let through at once: each answer is a whole picture, and a long library asks for many. */
const AT_ONCE = 3;

let running = 0;
const waiting: (() => void)[] = [];

function next(): void {
  while (running < AT_ONCE && waiting.length > 0) {
    const start = waiting.shift();
    running++;
    start?.();
  }
}

/**
 * Runs `read` when fewer than three picture reads are under way, in the order asked; `done` gets
 * its answer. The answer is a cancel: a read not started yet never starts, a started one's answer
 * is dropped.
 */
export function queuePictureRead<T>(read: () => Promise<T>, done: (answer: T) => void): () => void {
  let cancelled = false;
  const start = () => {
    void read()
      .then((answer) => {
        if (!cancelled) done(answer);
      })
      .finally(() => {
        running--;
        next();
      });
  };
  waiting.push(start);
  next();
  return () => {
    cancelled = true;
    const place = waiting.indexOf(start);
    if (place >= 0) waiting.splice(place, 1);
  };
}
