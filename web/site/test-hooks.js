// The test site's hooks, loaded before main.js by the test site's page alone: the
// site that ships has neither this module nor the test worker. Opened with ?test,
// the page runs the test worker (test-worker.js: the game's worker with the tests'
// and the benchmark's messages), seeded by ?seed, and window.tallimoTest reads the
// puzzle and the state drawn, says when the page is idle and runs commands. It reads
// the page through the channel, the page's elements and what the modules export:
// the page itself has no hook.
import {channel} from './channel.js';
import {busy} from './mode.js';

const params = new URLSearchParams(location.search);
if (params.has('test'))
  watch();

function watch() {
  const main = import('./main.js');
  const box = document.getElementById('box');
  let requests = 0; // at the worker, unanswered
  // A box closed, until its close event: the command that showed it goes on then.
  let closing = false;
  const hooks = {
    aPuzzle: async () => (await channel.request({type: 'puzzle'})).aPuzzle,
    bench: (size, numbers, puzzles, seed, walkers = false) =>
      channel.request({type: 'bench', size, numbers, puzzles, seed, walkers}),
    busy: () => busy,
    pending: () => requests + (closing ? 1 : 0),
    walkers: () => channel.request({type: 'walkers'}),
    command: async (name) => (await main).run(name),
    breakWalkers: (kill, failing) => channel.request({type: 'breakWalkers', kill, failing}),
    said: [],
    state: null,
    ready: false,
  };
  window.tallimoTest = hooks;

  const open = channel.open;
  // ?plain: New over plain workers on an isolated page too, to compare the two.
  channel.open = (script, failed) =>
    open.call(channel, 'test-worker.js' + (params.has('plain') ? '?plain' : ''), failed);
  const request = channel.request;
  channel.request = (message) => {
    if (message.type === 'start' && params.has('seed'))
      message = {...message, seed: Number(params.get('seed'))};
    ++requests;
    const answer = request.call(channel, message);
    answer.then((reply) => {
      --requests;
      // The page draws every state it is sent.
      if (reply.state)
        hooks.state = reply.state;
      if (message.type === 'start') {
        hooks.threads = reply.threads;
        hooks.workers = reply.workers;
      }
    }, () => --requests);
    return answer;
  };

  new MutationObserver(() => {
    if (!box.open)
      closing = true;
  }).observe(box, {attributes: true, attributeFilter: ['open']});
  box.addEventListener('close', () => { closing = false; });
  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes)
        hooks.said.push(node.textContent);
  }).observe(document.getElementById('said'), {childList: true});

  main.then((page) => page.started).then(() => {
    hooks.readyAt = performance.now();
    hooks.ready = true;
  });
}
