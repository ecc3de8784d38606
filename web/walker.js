// A walker of New's search over plain workers: walks the chunks of the draw stream
// that the game's worker hands it and sends back their records. Linked after the walk's
// module into tallimo-walk.js, so that a walker loads one script and nothing else (a
// worker's own loads may pass the service worker by in some engines, and then come
// from another version).
//
// Chunks wait in a queue of this walker's, and each walk is a task of its own, so
// that the messages that came in during a walk are read before the next one: a chunk
// of a search that has ended meanwhile is dropped unwalked, and the next New's chunks
// do not wait behind it.
//
// Strict in a function of its own: this follows the module's code in its script.
(() => {
  'use strict';

  // The first message brings the walk's module, compiled once by the game's worker for
  // every walker, so that they share its code and its warm-up into optimized code; a
  // walker that gets none (null) loads the module itself.
  self.onmessage = (event) => {
    const module = event.data.walk;
    self.onmessage = null;
    const options = module ? {
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
                                                      fail);
        return {};
      },
    } : {};
    TallimoWalker(options).then(run, fail);
  };

  // A walker that cannot start says so as an error, which the game's worker sees.
  function fail(error) {
    setTimeout(() => {
      throw error;
    });
  }

  function run(walker) {
    const queue = [];
    let request = null; // the latest search's, sent with its first chunk here
    let ended = 0; // the searches up to this one have ended
    const next = new MessageChannel();
    let stepping = false;
    const at = walker._tallimo_record() / 8; // the record's place, in doubles

    function schedule() {
      if (!stepping && queue.length > 0) {
        stepping = true;
        next.port2.postMessage(null);
      }
    }

    next.port1.onmessage = () => {
      stepping = false;
      const m = queue.shift();
      if (m.search <= ended) {
        postMessage({search: m.search, chunk: m.chunk, record: null});
      } else {
        const r = m.request;
        const length = walker._tallimo_walk(r.size, r.numbers, r.stateHigh, r.stateLow,
                                            r.hasLow ? 1 : 0, m.begin, m.begin + r.chunkDraws);
        const record = walker.HEAPF64.slice(at, at + length);
        postMessage({search: m.search, chunk: m.chunk, record}, [record.buffer]);
      }
      schedule();
    };

    self.onmessage = (event) => {
      const m = event.data;
      if (m.ended !== undefined) {
        ended = Math.max(ended, m.ended);
        return;
      }
      if (m.request)
        request = m.request;
      m.request = request;
      queue.push(m);
      schedule();
    };
    walker._tallimo_warm();
    postMessage({ready: true});
  }
})();
