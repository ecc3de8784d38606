// The channel to the game's worker. Every request carries an id, which its answer
// names; the worker answers in order. One object, so that the test site's hooks can
// look through it; the site that ships has none.
export const channel = {
  worker: null,
  nextId: 1,
  pending: new Map(),

  // `failed` hears that a script of the worker's did not load, or not as a script,
  // which stops the worker.
  open(script, failed) {
    this.worker = new Worker(script);
    this.worker.onmessage = (event) => this.answered(event.data);
    this.worker.onerror = failed;
  },

  request(message) {
    const id = this.nextId++;
    this.worker.postMessage({...message, id});
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject}));
  },

  answered(answer) {
    const waiting = this.pending.get(answer.id);
    if (!waiting)
      return;
    this.pending.delete(answer.id);
    if (answer.error)
      waiting.reject(new Error(answer.error));
    else
      waiting.resolve(answer);
  },

  close() {
    this.worker.terminate();
  },
};
