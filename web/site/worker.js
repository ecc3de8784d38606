// The game's worker: loads the game compiled to WebAssembly and answers the page's
// events with the game's state. New may search for a while; here it blocks only
// this worker, never the page.
'use strict';

// Threads need a cross-origin isolated page (SharedArrayBuffer); elsewhere the
// single-thread build gives the same puzzles.
let threaded = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
let build = threaded ? 'tallimo-mt.js' : 'tallimo-st.js';
importScripts(build);

let game = null;
let module = null;
const queue = [];
let loading = null;

function load() {
  // The search threads load this same script, named here because this worker's own
  // address is not the module's.
  const start = () => TallimoModule({mainScriptUrlOrBlob: build});
  // An isolated page may still be refused the threaded build's shared memory or its
  // threads; the single-thread build plays the same game.
  loading = Promise.resolve().then(start).catch((error) => {
    if (!threaded)
      throw error;
    threaded = false;
    build = 'tallimo-st.js';
    importScripts(build);
    return start();
  }).then((instance) => {
    module = instance;
  });
  return loading;
}

function answer(message) {
  switch (message.type) {
  case 'start': {
    const workers = threaded ? Math.max(1, navigator.hardwareConcurrency || 1) : 1;
    game = new module.TWebGame(message.seed, workers);
    return {definition: module.definition(), state: game.state(), threads: threaded,
            workers: game.workers()};
  }
  case 'command':
    if (!game.command(message.command))
      throw new Error('no command ' + message.command);
    return {state: game.state(), verdict: game.verdict()};
  case 'field':
    game.laGridClick(message.r, message.c);
    return {state: game.state()};
  case 'boxClosed':
    game.btDoneBoxClosed();
    return {state: game.state()};
  case 'puzzle':
    return {aPuzzle: game.aPuzzle()};
  case 'bench':
    return game.bench(message.size, message.numbers, message.puzzles, message.seed);
  default:
    throw new Error('no message ' + message.type);
  }
}

function handle(message) {
  let reply;
  try {
    reply = answer(message);
  } catch (error) {
    reply = {error: String(error)};
  }
  reply.id = message.id;
  postMessage(reply);
}

// Messages that come while the module loads wait for it, in order.
onmessage = (event) => {
  if (module) {
    handle(event.data);
    return;
  }
  queue.push(event.data);
  (loading || load()).then(() => {
    while (queue.length > 0)
      handle(queue.shift());
  }, (error) => {
    while (queue.length > 0)
      postMessage({id: queue.shift().id, error: String(error)});
  });
};
load();
