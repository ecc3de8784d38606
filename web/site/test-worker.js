// The test site's game worker, which the site that ships has no trace of: the
// game's own worker (worker.js) with the tests' and the benchmark's messages.
'use strict';

// ?plain: this worker sees no shared memory, as on a page without isolation, so New
// searches over plain workers on an isolated page too.
if (new URLSearchParams(location.search).has('plain'))
  delete self.SharedArrayBuffer;
importScripts('worker.js');

(() => {
  // Chunks committed with a walker's record and without one.
  const counts = {walked: 0, stolen: 0};
  const startGameWalkers = startWalkers;
  startWalkers = () => {
    startGameWalkers();
    const commitHead = plain.commitHead;
    plain.commitHead = (search, record) => {
      ++counts[record === null ? 'stolen' : 'walked'];
      return commitHead.call(plain, search, record);
    };
  };

  // Once every walker has started or failed: how many there are of each.
  async function walkersStarted() {
    if (!plain)
      return {ready: 0, failed: 0};
    while (!plain.walkers.every((w) => w.ready || w.dead))
      await new Promise((resolve) => setTimeout(resolve, 5));
    return {ready: plain.walkers.filter((w) => w.ready && !w.dead).length,
            failed: plain.walkers.filter((w) => w.dead).length, counts};
  }

  // The benchmark's puzzles, searched over the walkers as New searches.
  async function benchOverWalkers(message) {
    await walkersStarted();
    const fill = new module.TBenchFill(message.size, message.numbers, message.seed);
    const begun = performance.now();
    for (let k = 0; k < message.puzzles; ++k) {
      const request = fill.begin();
      if (request !== null) {
        await plain.run(request, (record) => fill.commit(record));
        fill.end();
      }
    }
    const result = {ms: performance.now() - begun, attempts: fill.attempts()};
    fill.delete();
    return result;
  }

  const answerGame = answer;
  answer = (message) => {
    switch (message.type) {
    case 'puzzle':
      return {aPuzzle: game.aPuzzle()};
    case 'bench':
      if (message.walkers)
        return benchOverWalkers(message);
      return game.bench(message.size, message.numbers, message.puzzles, message.seed);
    case 'walkers':
      return walkersStarted();
    case 'breakWalkers':
      // Walkers killed after they started never answer; the failing ones never start.
      plain.walkers.slice(0, message.kill).forEach((walker) => walker.worker.terminate());
      for (let k = 0; k < message.failing; ++k)
        plain.startWalker('no-such-walker.js');
      return walkersStarted();
    default:
      return answerGame(message);
    }
  };
})();
