// The window's keys. Tab and Shift+Tab go round the enabled tab stops: the window's
// tab order, then Show while it is on, then the board, or in the touch layout the
// order they are shown in; Enter or Space presses a button, and keys do nothing
// while New runs. F10, or Alt pressed and released alone, takes the menu bar or
// leaves it. The board's keys are the board's (board.js), the bar's the bar's.
import {boxOpen} from './box.js';
import {closeAll, inBar, menuOpen, toggleBar} from './menubar.js';
import {busy, ended} from './mode.js';
import {focusNextStop} from './tab-order.js';

let altAlone = false;

document.addEventListener('keydown', (event) => {
  document.documentElement.classList.add('keys');
  altAlone = event.key === 'Alt' && !event.repeat;
  if (boxOpen() || ended)
    return;
  if (busy) {
    event.preventDefault();
    event.stopImmediatePropagation();
    return;
  }
  const plain = !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
  if (event.key === 'F10' && plain) {
    event.preventDefault();
    toggleBar();
    return;
  }
  if (inBar(event.target))
    return;
  if (event.key === 'Escape' && menuOpen())
    closeAll();
  if (event.key !== 'Tab')
    return;
  event.preventDefault();
  focusNextStop(document.activeElement, event.shiftKey ? -1 : 1);
}, true);

document.addEventListener('keyup', (event) => {
  if (event.key !== 'Alt' || !altAlone)
    return;
  altAlone = false;
  event.preventDefault();
  if (!boxOpen() && !ended && !busy)
    toggleBar();
}, true);

document.addEventListener('pointerdown', () => {
  altAlone = false;
  document.documentElement.classList.remove('keys');
}, true);
