// New's search over plain workers, for the game's worker where the page has no
// shared memory. Walkers (tallimo-walk.js) walk chunks of the draw stream; their
// records come back as messages and are committed here in stream order, between
// message events, so this worker keeps answering them while New searches.
//
// A walker that fails to start, or never answers, holds up nothing: a chunk whose
// walker fell behind the others (fellBehind) is committed without its walk (the
// commit walks the true chain through it), as the native pool does with a paused
// thread. With no walker to wait for, this worker commits chunk after chunk without
// walks, yielding between them.
'use strict';

// Many times a chunk's walk (about a millisecond): a walker silent this long while it
// holds chunks is taken as not running.
const kOverdueMs = 250;

// The walkers' module, compiled once here for all of them; null where that fails, and
// each walker loads its own.
function compileWalk() {
  return fetch('tallimo-walk.wasm')
    .then((response) => (response.ok ? response.arrayBuffer() : Promise.reject()))
    .then((bytes) => WebAssembly.compile(bytes))
    .catch(() => null);
}

class TWalkerSearch {
  constructor(count, script = 'tallimo-walk.js') {
    this.walk = compileWalk();
    this.walkers = [];
    this.current = null;
    this.searches = 0;
    for (let k = 0; k < count; ++k)
      this.startWalker(script);
    // A task of its own between two chunks this worker commits itself.
    this.yielder = new MessageChannel();
    this.yielder.port1.onmessage = () => this.selfStep();
  }

  startWalker(script) {
    // `search`: the search whose request the walker has.
    const walker = {worker: null, ready: false, dead: false, suspect: false, busy: 0, search: 0};
    try {
      walker.worker = new Worker(script);
    } catch (error) {
      walker.dead = true;
      return;
    }
    walker.worker.onmessage = (event) => this.answered(walker, event.data);
    walker.worker.onerror = () => {
      walker.dead = true;
      this.pump();
    };
    this.walk.then((module) => {
      try {
        walker.worker.postMessage({walk: module});
      } catch (error) {
        walker.worker.postMessage({walk: null}); // an engine that cannot send a module
      }
    });
    this.walkers.push(walker);
  }

  // Commits chunks through commit(record or null), which is true once the search has
  // found; resolves then.
  run(request, commit) {
    return new Promise((resolve, reject) => {
      const live = Math.max(1, this.walkers.filter((w) => !w.dead).length);
      const depth = 2; // chunks at a walker at once, so it never waits for the next
      // A chunk may be the second in its walker's queue, behind a round of the others'
      // records; one behind two such rounds has a walker that is not running.
      const overtaken = 2 * depth * live;
      // The request as the walkers take it (the game's is an object of the binding's).
      const {size, numbers, stateHigh, stateLow, hasLow, chunkDraws} = request;
      this.current = {
        id: ++this.searches, commit, resolve, reject, next: 0, committed: 0,
        request: {size, numbers, stateHigh, stateLow, hasLow, chunkDraws},
        records: new Map(), owners: new Map(), depth, overtaken,
        window: depth * live + overtaken, stepping: false, watchdog: 0, heard: 0,
      };
      this.pump();
    });
  }

  answered(walker, message) {
    if (message.ready) {
      walker.ready = true;
    } else {
      walker.busy = Math.max(0, walker.busy - 1);
      walker.suspect = false;
      const search = this.current;
      if (search && message.search === search.id && message.chunk >= search.committed &&
          message.record)
        search.records.set(message.chunk, message.record);
    }
    this.pump();
  }

  // Commits what is ready in stream order, then hands out chunks.
  pump() {
    const search = this.current;
    if (!search)
      return;
    for (;;) {
      const record = search.records.get(search.committed);
      if (record === undefined && !this.fellBehind(search))
        break;
      if (this.commitHead(search, record === undefined ? null : record))
        return;
    }
    this.handOut(search);
  }

  // The fall-behind rule: the head chunk, whose record has not come, is committed
  // without it once `overtaken` later records wait behind it, as its walker is then
  // likely not running; that walker gets no chunk until it answers again.
  fellBehind(search) {
    if (search.records.size < search.overtaken)
      return false;
    const owner = search.owners.get(search.committed);
    if (owner)
      owner.suspect = true;
    return true;
  }

  commitHead(search, record) {
    search.records.delete(search.committed);
    search.owners.delete(search.committed);
    let found;
    try {
      found = search.commit(record);
    } catch (error) {
      // A record the game cannot take ends this New with its error, not a busy window
      // that never clears.
      this.end(search);
      search.reject(error);
      return true;
    }
    ++search.committed;
    if (found) {
      this.end(search);
      search.resolve();
    }
    return found;
  }

  // The walkers drop the chunks of this search that they have not begun.
  end(search) {
    this.current = null;
    clearTimeout(search.watchdog);
    for (const walker of this.walkers)
      if (walker.busy > 0 && !walker.dead)
        walker.worker.postMessage({ended: search.id});
  }

  handOut(search) {
    search.next = Math.max(search.next, search.committed);
    const {id, request, depth} = search;
    let handed = true;
    while (handed && search.next < search.committed + search.window) {
      handed = false;
      for (const walker of this.walkers) {
        if (!walker.ready || walker.dead || walker.suspect || walker.busy >= depth ||
            search.next >= search.committed + search.window)
          continue;
        const chunk = search.next++;
        const message = {search: id, chunk, begin: chunk * request.chunkDraws};
        if (walker.search !== id) {
          message.request = request;
          walker.search = id;
        }
        walker.worker.postMessage(message);
        ++walker.busy;
        search.owners.set(chunk, walker);
        handed = true;
      }
    }
    // Chunks at walkers that may still answer: wait for them, but not for ever. One
    // timer, not one per answer: it looks when it fires whether anything came since.
    search.heard = performance.now();
    if (this.waiting(search)) {
      if (!search.watchdog)
        search.watchdog = setTimeout(() => this.overdue(search), kOverdueMs);
    } else if (!search.stepping) {
      search.stepping = true;
      this.yielder.port2.postMessage(null);
    }
  }

  // No record for a long while: the walkers that hold chunks are taken as gone.
  overdue(search) {
    search.watchdog = 0;
    if (this.current !== search)
      return;
    const silent = performance.now() - search.heard;
    if (silent < kOverdueMs) {
      search.watchdog = setTimeout(() => this.overdue(search), kOverdueMs - silent);
      return;
    }
    for (const walker of search.owners.values())
      walker.suspect = true;
    this.pump();
  }

  // The head chunk without its walk, while no walker is there to walk it.
  selfStep() {
    const search = this.current;
    if (!search)
      return;
    search.stepping = false;
    if (!this.waiting(search) && !search.records.has(search.committed)) {
      if (this.commitHead(search, null))
        return;
    }
    this.pump();
  }

  waiting(search) {
    for (const walker of search.owners.values())
      if (!walker.dead && !walker.suspect)
        return true;
    return false;
  }
}
