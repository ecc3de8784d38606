// The page's start-up and its command routing: starts the game's worker, builds the
// window from the definition it hands over, and sends it every command and field
// click, drawing the state it answers. The page decides nothing about the game.
import {boardSize} from './board.js';
import {showBox} from './box.js';
import {buildWindow} from './build.js';
import {channel} from './channel.js';
import {fit} from './fit.js';
import './keys.js';
import {busy, end, ended, setBusy} from './mode.js';
import {registerServiceWorker} from './offline.js';
import {parts} from './parts.js';
import {changeSaid, kSaidNew, say} from './said.js';
import {draw, shown} from './view.js';

const kEndedText = 'Tallimo has ended.';
const kRestartText = 'Start a new game';
// What the page says, instead of a blank screen, when the game cannot start.
const kNoWebAssembly = 'Tallimo cannot start: this browser does not run WebAssembly, ' +
    'which the game is made of. A current browser, or this one with WebAssembly ' +
    'switched on, plays it.';
const kNoWorkers = 'Tallimo cannot start: this browser does not run web workers, ' +
    'which the game needs. A current browser plays it.';
const kNotLoaded = 'Tallimo cannot start: the game\'s files did not load. ' +
    'Check the connection and reload the page.';

async function send(message) {
  const answer = await channel.request(message);
  draw(answer.state);
  return answer;
}

// What the page does itself, by the command's name; every other command is the
// game's, run by the worker. New blocks the window while the worker searches.
const pageCommands = new Map([
  ['New', blocking],
  ['Exit', exitGame],
  ['Copyright', () => showBox(parts.definition.window.title, parts.definition.texts.copyright)],
  ['About', () => showBox(parts.definition.texts.aboutTitle, parts.definition.texts.about)],
  ['Website', () => void window.open(parts.definition.texts.websiteUrl, '_blank', 'noopener')],
]);

// Runs a command by its name; resolves once it is done, its box closed.
export async function run(command) {
  if (busy || ended)
    return;
  const own = pageCommands.get(command);
  if (own)
    return own(command);
  const before = shown;
  const answer = await send({type: 'command', command});
  say(changeSaid(command, before, answer.state));
  if (answer.state.message === null)
    return;
  await showBox(parts.definition.window.title, answer.state.message);
  // Done's commands switch only once its box is closed.
  await send({type: 'boxClosed'});
}

async function blocking(command) {
  const focused = document.activeElement;
  setBusy(true);
  try {
    await send({type: 'command', command});
    say(kSaidNew(boardSize()));
  } finally {
    setBusy(false);
    if (focused && focused !== document.body)
      focused.focus();
  }
}

async function fieldClick(r, c) {
  if (busy || ended)
    return;
  await send({type: 'field', r, c});
}

// A page may close only a window that a script opened; anywhere else the game ends
// in its page and offers a new one.
function exitGame() {
  window.close();
  end();
  channel.close();
  parts.win.hidden = true;
  document.getElementById('endedText').textContent = kEndedText;
  const restart = document.getElementById('restart');
  restart.textContent = kRestartText;
  restart.addEventListener('click', () => location.reload());
  document.getElementById('ended').hidden = false;
  restart.focus();
}

// Resolves with whether the game runs threads, once its first board is out.
async function start() {
  // Seeded once per load from the clock in milliseconds.
  const answer = await channel.request({type: 'start', seed: Date.now()});
  buildWindow(answer.definition, run, fieldClick);
  draw(answer.state);
  // Shown before it is fitted, so that the touch layout's places can be read.
  parts.win.hidden = false;
  fit();
  parts.tabStops[0].node.focus();
  setBusy(false);
  return answer.threads;
}

function cannotStart(text) {
  parts.win.hidden = true;
  const failed = document.getElementById('failed');
  failed.textContent = text;
  failed.hidden = false;
}

// The start-up's promise; null where the game cannot start at all.
function boot() {
  if (typeof WebAssembly !== 'object') {
    cannotStart(kNoWebAssembly);
    return null;
  }
  if (typeof Worker !== 'function') {
    cannotStart(kNoWorkers);
    return null;
  }
  channel.open('worker.js', () => {
    if (!parts.definition)
      cannotStart(kNotLoaded);
  });
  const started = start();
  started.catch(() => cannotStart(kNotLoaded));
  registerServiceWorker(started);
  return started;
}

export const started = boot();
