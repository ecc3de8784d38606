// The game's worker: loads the game compiled to WebAssembly and answers the page's
// events with the game's state. New may search for a while; here it blocks only
// this worker, never the page. The test site loads this script into a worker of its
// own, which answers the tests' messages and hands answer() the others.
'use strict';

// Threads need a cross-origin isolated page (SharedArrayBuffer); elsewhere the
// single-thread build gives the same puzzles.
let threaded = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
let build = threaded ? 'tallimo-mt.js' : 'tallimo-st.js';
importScripts(build);
// The plain search's driver loads with the game, not in the middle of a turn.
if (!threaded)
  importScripts('search.js');

let game = null;
let module = null;
let plain = null; // New's search over plain workers, where there are no threads

function load() {
  // The search threads load this same script, named here because this worker's own
  // address is not the module's.
  const start = () => TallimoModule({mainScriptUrlOrBlob: build});
  // An isolated page may still be refused the threaded build's shared memory or its
  // threads; the single-thread build plays the same game.
  return Promise.resolve().then(start).catch((error) => {
    if (!threaded)
      throw error;
    threaded = false;
    build = 'tallimo-st.js';
    importScripts(build);
    return start();
  }).then((instance) => {
    module = instance;
  });
}

// The cores the search may use, at least one where the browser does not say.
const kCpus = Math.max(1, navigator.hardwareConcurrency || 1);

// The walkers load once the first board is on its way, so they never delay it.
function startWalkers() {
  if (typeof TWalkerSearch === 'undefined')
    importScripts('search.js');
  plain = new TWalkerSearch(kCpus);
}

async function newOverWalkers() {
  const request = game.newBegin();
  if (request !== null) {
    await plain.run(request, (record) => game.newCommit(record));
    game.newEnd();
  }
  return {state: game.view()};
}

function answer(message) {
  switch (message.type) {
  case 'start': {
    const workers = threaded ? kCpus : 1;
    game = new module.TWebGame(message.seed, workers);
    // The search's threads or walkers start once this answer is on its way, so that
    // the first board never waits for them.
    setTimeout(threaded ? () => game.startThreads() : startWalkers);
    return {definition: module.definition(), state: game.view(), threads: threaded,
            workers: game.workers()};
  }
  case 'command':
    if (message.command === 'New' && plain)
      return newOverWalkers();
    if (!game.command(message.command))
      throw new Error('no command ' + message.command);
    return {state: game.view()};
  case 'field':
    game.select(message.r, message.c);
    return {state: game.view()};
  case 'boxClosed':
    game.messageClosed();
    return {state: game.view()};
  default:
    throw new Error('no message ' + message.type);
  }
}

async function handle(message) {
  let reply;
  try {
    reply = await answer(message);
  } catch (error) {
    reply = {error: String(error)};
  }
  reply.id = message.id;
  postMessage(reply);
}

// One message at a time, in order: those that come while the module loads, or while
// New searches over the walkers, wait their turn.
let turn = load();
onmessage = (event) => {
  const message = event.data;
  turn = turn.then(() => handle(message),
                   (error) => postMessage({id: message.id, error: String(error)}));
};
