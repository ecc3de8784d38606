// The menu bar's menus open on a click, and on hovering once one is open; an
// item's click closes the menu and runs its command. From the keyboard F10, or Alt
// pressed alone, takes the bar on its first menu; the arrows move, Enter and Space
// choose and Escape goes back to the control that had the focus, as in a Windows
// menu bar (the ARIA menubar pattern). No item has an access key or a shortcut.
import {element} from './element.js';
import {focusNextStop} from './tab-order.js';

const menuBar = document.getElementById('mMenu');
export const menuItems = new Map(); // name -> element
const menuCommands = new Map();     // element -> its command
let run = null;      // runs a command by its name
let openMenu = null; // the .menu whose popup is open
let barFocus = null; // the control that had the focus when the keyboard took the bar
const titles = [];   // the menu bar's .menu-title buttons

export const inBar = (node) => menuBar.contains(node);
export const menuOpen = () => openMenu !== null;

export function closeAll() {
  for (const open of menuBar.querySelectorAll('.open'))
    open.classList.remove('open');
  for (const popup of menuBar.querySelectorAll('.popup'))
    popup.hidden = true;
  for (const node of menuBar.querySelectorAll('[aria-expanded]'))
    node.setAttribute('aria-expanded', 'false');
  openMenu = null;
}

// A submenu's item sits in an entry (li.submenu) beside the submenu's popup, so
// that the popup is no part of the item's name.
const itemsOf = (popup) =>
  [...popup.querySelectorAll(':scope > .item, :scope > .submenu > .item')];
const popupOfItem = (node) => node.closest('.popup');
const subPopup = (node) =>
  node.parentElement.classList.contains('submenu') ? node.nextElementSibling : null;

// Opens a menu of the bar; `focus` 'first' or 'last' puts the keyboard on an item.
function openTop(menuNode, focus) {
  closeAll();
  menuNode.classList.add('open');
  const popup = menuNode.querySelector(':scope > .popup');
  popup.hidden = false;
  menuNode.querySelector('.menu-title').setAttribute('aria-expanded', 'true');
  openMenu = menuNode;
  const items = itemsOf(popup);
  if (focus)
    items[focus === 'first' ? 0 : items.length - 1].focus();
}

// Shows the submenu of item `node` (or none, for null) among its popup's entries.
function showSub(popup, node) {
  for (const entry of popup.querySelectorAll(':scope > .submenu')) {
    const item = entry.querySelector(':scope > .item');
    const show = item === node;
    item.classList.toggle('open', show);
    item.setAttribute('aria-expanded', String(show));
    subPopup(item).hidden = !show;
  }
}

function openSub(node) {
  showSub(popupOfItem(node), node);
  itemsOf(subPopup(node))[0].focus();
}

function enterBar() {
  barFocus = document.activeElement;
  titles[0].focus();
}

// Closes every menu and gives the focus back to the control that had it.
function leaveBar() {
  closeAll();
  const back = barFocus;
  barFocus = null;
  if (!back || !menuBar.contains(document.activeElement))
    return;
  if (back.disabled)
    focusNextStop(back, 1);
  else if (back !== document.body)
    back.focus();
  else
    document.activeElement.blur();
}

export function toggleBar() {
  if (menuBar.contains(document.activeElement))
    leaveBar();
  else
    enterBar();
}

function choose(node) {
  leaveBar();
  run(menuCommands.get(node));
}

// A key on a focused title or item of the bar.
function menuKey(event) {
  const node = event.target;
  const isTitle = titles.includes(node);
  const popup = isTitle ? null : popupOfItem(node);
  const parentItem = popup && popup.parentElement.classList.contains('submenu')
                         ? popup.previousElementSibling : null;
  const title = isTitle ? node : node.closest('.menu').querySelector('.menu-title');
  const key = event.key;
  if (key === 'ArrowLeft' && parentItem) {
    showSub(popupOfItem(parentItem), null);
    parentItem.focus();
  } else if (key === 'ArrowRight' && !isTitle && subPopup(node)) {
    openSub(node);
  } else if (key === 'ArrowLeft' || key === 'ArrowRight') {
    const step = key === 'ArrowRight' ? 1 : -1;
    const next = titles[(titles.indexOf(title) + step + titles.length) % titles.length];
    if (openMenu)
      openTop(next.parentElement, 'first');
    else
      next.focus();
  } else if (key === 'ArrowDown' || key === 'ArrowUp' || key === 'Home' || key === 'End') {
    const last = key === 'ArrowUp' || key === 'End';
    if (isTitle) {
      openTop(title.parentElement, last ? 'last' : 'first');
    } else {
      const items = itemsOf(popup);
      const at = items.indexOf(node);
      const to = key === 'Home' ? 0 : key === 'End' ? items.length - 1
                                : (at + (last ? -1 : 1) + items.length) % items.length;
      if (!parentItem)
        showSub(popup, null);
      items[to].focus();
    }
  } else if (key === 'Enter' || key === ' ') {
    if (isTitle)
      openTop(title.parentElement, 'first');
    else if (subPopup(node))
      openSub(node);
    else
      choose(node);
  } else if (key === 'Escape' && parentItem) {
    showSub(popupOfItem(parentItem), null);
    parentItem.focus();
  } else if (key === 'Escape' || key === 'Tab') {
    leaveBar();
  } else {
    return;
  }
  event.preventDefault();
  event.stopPropagation();
}

// The bar's menus and items, from the definition's menu; `runCommand` runs an item's
// command by its name.
export function buildMenu(items, runCommand) {
  run = runCommand;
  let menu = null;
  let submenu = null;
  for (const item of items) {
    if (item.depth === 0) {
      menu = element('div', 'menu', menuBar);
      menu.setAttribute('role', 'none');
      const title = element('button', 'menu-title', menu);
      title.type = 'button';
      title.id = item.name;
      title.tabIndex = -1;
      title.textContent = item.caption;
      title.setAttribute('role', 'menuitem');
      title.setAttribute('aria-haspopup', 'menu');
      title.setAttribute('aria-expanded', 'false');
      titles.push(title);
      const popup = element('ul', 'popup', menu);
      popup.setAttribute('role', 'menu');
      popup.setAttribute('aria-labelledby', item.name);
      popup.hidden = true;
      const thisMenu = menu;
      title.addEventListener('click', (event) => {
        event.stopPropagation();
        if (openMenu === thisMenu)
          closeAll();
        else
          openTop(thisMenu, null);
      });
      title.addEventListener('mouseenter', () => {
        if (openMenu && openMenu !== thisMenu)
          openTop(thisMenu, null);
      });
      submenu = null;
      continue;
    }
    const parent = item.depth === 1 ? menu.querySelector(':scope > .popup') : submenu;
    if (item.separator) {
      const node = element('li', 'separator', parent);
      node.id = item.name;
      node.setAttribute('role', 'separator');
      continue;
    }
    const hasSubmenu = item.submenu;
    const entry = hasSubmenu ? element('li', 'submenu', parent) : null;
    if (entry)
      entry.setAttribute('role', 'none');
    const node = element(entry ? 'div' : 'li', 'item', entry || parent);
    node.id = item.name;
    node.tabIndex = -1;
    menuItems.set(item.name, node);
    menuCommands.set(node, item.command);
    // The check mark and the submenu's arrow are drawn, not read: the item's name is
    // its caption, its mark a state.
    const check = element('span', 'check', node);
    check.textContent = '\u2713';
    check.setAttribute('aria-hidden', 'true');
    element('span', 'label', node).textContent = item.caption;
    node.setAttribute('role', item.checkable ? 'menuitemcheckbox' : 'menuitem');
    if (entry) {
      node.setAttribute('aria-haspopup', 'menu');
      node.setAttribute('aria-expanded', 'false');
      const arrow = element('span', 'submenu-arrow', node);
      arrow.textContent = '\u25B8';
      arrow.setAttribute('aria-hidden', 'true');
      submenu = element('ul', 'popup', entry);
      submenu.setAttribute('role', 'menu');
      submenu.setAttribute('aria-labelledby', item.name);
      submenu.hidden = true;
      entry.addEventListener('mouseenter', () => showSub(parent, node));
      node.addEventListener('click', (event) => {
        event.stopPropagation();
        showSub(parent, node);
      });
      continue;
    }
    if (item.depth === 1)
      node.addEventListener('mouseenter', () => showSub(parent, null));
    node.addEventListener('click', (event) => {
      event.stopPropagation();
      choose(node);
    });
  }
  document.addEventListener('click', closeAll);
  // A menu takes no focus from the pointer: it stays where it was, on a button of
  // the window.
  menuBar.addEventListener('mousedown', (event) => event.preventDefault());
  menuBar.addEventListener('keydown', menuKey);
  // Space on a focused title would click it again when released.
  menuBar.addEventListener('keyup', (event) => {
    if (event.key === ' ')
      event.preventDefault();
  });
  menuBar.addEventListener('focusout', (event) => {
    if (!menuBar.contains(event.relatedTarget)) {
      closeAll();
      barFocus = null;
    }
  });
}

