// The page: builds the window from the definition that the game's worker hands
// over, draws the state the worker sends and routes the player's events to it.
// It decides nothing about the game.
'use strict';

(() => {
  // test-only {
  // The test site's page, opened with ?test (and a fixed seed): a hook to read the
  // puzzle. The site that ships has no such lines.
  const params = new URLSearchParams(location.search);
  const testing = params.has('test');
  // } test-only
  const kEndedText = 'Tallimo has ended.';
  const kRestartText = 'Start a new game';
  // What the page says, instead of a blank screen, when the game cannot start.
  const kNoWebAssembly = 'Tallimo cannot start: this browser does not run WebAssembly, ' +
      'which the game is made of. A current browser, or this one with WebAssembly ' +
      'switched on, plays it.';
  const kNoWorkers = 'Tallimo cannot start: this browser does not run web workers, ' +
      'which the game needs. A current browser plays it.';
  // What the live region says a command changed, besides a field's own name.
  const kSaidCleared = 'the board is cleared';
  const kSaidShown = 'the solution is shown';
  const kSaidNew = (size) => `a new ${size} \u00d7 ${size} puzzle`;
  const kNotLoaded = 'Tallimo cannot start: the game\'s files did not load. ' +
      'Check the connection and reload the page.';

  const stage = document.getElementById('stage');
  const win = document.getElementById('window');
  const menuBar = document.getElementById('mMenu');
  const client = document.getElementById('client');
  const busyCover = document.getElementById('busy');
  const box = document.getElementById('box');
  const boxTitle = document.getElementById('boxTitle');
  const boxText = document.getElementById('boxText');
  const boxOk = document.getElementById('boxOk');
  const said = document.getElementById('said');

  let worker = null;
  let definition = null;
  let busy = true;
  let ended = false;
  const controls = new Map(); // name -> element
  const fields = [];          // [row * 6 + column] -> {shape, caption}
  let board = null;
  const menuItems = new Map(); // name -> element
  const menuCommands = new Map(); // element -> its command
  const tabStops = [];        // buttons in tab order

  // Every request carries an id, which its answer names; the worker answers in order.
  let nextId = 1;
  const pending = new Map();
  function request(message) {
    const id = nextId++;
    worker.postMessage({...message, id});
    return new Promise((resolve, reject) => pending.set(id, {resolve, reject}));
  }
  function answered(event) {
    const answer = event.data;
    const waiting = pending.get(answer.id);
    if (!waiting)
      return;
    pending.delete(answer.id);
    if (answer.error)
      waiting.reject(new Error(answer.error));
    else
      waiting.resolve(answer);
  }

  // While the worker searches for a puzzle the window shows a busy cursor and takes
  // no clicks and no keys, as a window does whose New blocks it.
  function setBusy(value) {
    busy = value;
    busyCover.hidden = !value;
  }

  function element(tag, className, parent) {
    const node = document.createElement(tag);
    if (className)
      node.className = className;
    if (parent)
      parent.appendChild(node);
    return node;
  }

  // The design's place of a control, as custom properties: the style sheet puts it
  // there on a desktop-size screen and lays it out for a thumb on a small one.
  function place(node, box) {
    node.style.setProperty('--left', box.left + 'px');
    node.style.setProperty('--top', box.top + 'px');
    node.style.setProperty('--width', box.width + 'px');
    node.style.setProperty('--height', box.height + 'px');
  }

  function font(node, height, bold) {
    node.style.setProperty('--font', height + 'px');
    node.style.setProperty('--weight', bold ? 'bold' : 'normal');
  }

  // ---- The window, from its definition ----

  function buildWindow() {
    const w = definition.window;
    document.title = w.title;
    win.style.setProperty('--width', w.width + 'px');
    win.style.setProperty('--height', (w.menuHeight + w.clientHeight) + 'px');
    win.style.setProperty('--window-font', w.fontHeight + 'px');
    menuBar.style.setProperty('--height', w.menuHeight + 'px');
    client.style.setProperty('--width', w.width + 'px');
    client.style.setProperty('--height', w.clientHeight + 'px');
    buildMenu();
    for (const control of definition.controls) {
      if (control.name === definition.boardBefore)
        buildBoard();
      buildControl(control);
    }
    tabStops.sort((a, b) => a.tabOrder - b.tabOrder);
    arrange();
  }

  // The document's order is the order a reader and Tab go through the controls. In
  // the window it is the design's tab order, with the window's other controls before
  // its stops, then Show and the board; they overlap nothing, so the window looks the
  // same. In the touch layout it is the order in which the controls are shown, top to
  // bottom and left to right, the board first.
  const touchLayout = () => document.documentElement.classList.contains('touch');

  function arrange() {
    let order;
    if (touchLayout()) {
      const shown = [...client.children].map((node) => [node, node.getBoundingClientRect()]);
      shown.sort(([, a], [, b]) => Math.round(a.top) - Math.round(b.top) || a.left - b.left);
      order = shown.map(([node]) => node);
    } else {
      const tabbed = stops();
      const others = definition.controls.map((c) => controls.get(c.name))
                         .filter((node) => !tabbed.includes(node));
      order = [...others, ...tabbed.map((stop) => stop.closest('.client > *'))];
    }
    if (order.every((node, k) => client.children[k] === node))
      return;
    // A node moved loses the focus: it goes back where it was.
    const focused = document.activeElement;
    for (const node of order)
      client.appendChild(node);
    if (focused && document.activeElement !== focused)
      focused.focus({preventScroll: true});
  }

  function buildControl(control) {
    let node;
    if (control.kind === 'button') {
      node = element('button', 'button', client);
      node.type = 'button';
      node.textContent = control.text;
      node.tabIndex = 0;
      if (control.tabOrder >= 0)
        tabStops.push({node, tabOrder: control.tabOrder});
      node.addEventListener('click', () => run(control.command));
    } else if (control.kind === 'memo') {
      node = element('div', 'memo', client);
      node.textContent = control.text;
      node.style.background = definition.window.memoColor;
      node.setAttribute('role', 'textbox');
      node.setAttribute('aria-multiline', 'true');
      node.setAttribute('aria-readonly', 'true');
      // Named by its first line, as a reader would name it, without the colon.
      node.setAttribute('aria-label', control.text.split('\n')[0].replace(/:$/, ''));
    } else {
      // The window's one static text is its title line: the page's heading.
      node = element('h1', 'static', client);
      node.textContent = control.text;
    }
    node.id = control.name;
    place(node, control.box);
    font(node, control.fontHeight, control.bold);
    controls.set(control.name, node);
  }

  // The board is a grid of six rows of six cells; each cell is a field's square,
  // named for a screen reader with the field's place and content, and holds its
  // caption.
  function buildBoard() {
    board = element('div', 'board', client);
    board.id = 'board';
    board.setAttribute('role', 'grid');
    board.setAttribute('aria-label', definition.window.title);
    const outline = definition.outline;
    board.style.setProperty('--outline', `${outline.width}px solid ${outline.color}`);
    let row = null;
    for (const field of definition.fields) {
      if (field.column === 0) {
        row = element('div', 'row', board);
        row.setAttribute('role', 'row');
      }
      const shape = element('div', 'shape', row);
      shape.id = field.shape;
      shape.setAttribute('role', 'gridcell');
      shape.tabIndex = -1;
      place(shape, field.shapeBox);
      shape.style.setProperty('--row', field.row);
      shape.style.setProperty('--column', field.column);
      const caption = element('div', 'caption', shape);
      caption.id = field.caption;
      caption.setAttribute('aria-hidden', 'true');
      caption.textContent = definition.caption.text;
      font(caption, definition.caption.fontHeight, definition.caption.bold);
      caption.style.setProperty('--align', definition.caption.centred ? 'center' : 'left');
      // The caption sits at its own place in the window, inside its square's outline.
      place(caption, {left: field.captionBox.left - field.shapeBox.left - outline.width,
                      top: field.captionBox.top - field.shapeBox.top - outline.width,
                      width: field.captionBox.width, height: field.captionBox.height});
      shape.addEventListener('click', (event) => {
        // The caption takes the click, as in the window. A screen reader's click on
        // the cell itself (a click without a pointer, detail 0) counts as one too.
        if (event.target === caption || event.detail === 0) {
          cursor = fields.findIndex((f) => f.shape === shape);
          fieldClick(field.row, field.column);
        }
      });
      // The pointer leaves the focus where it was, as a click on a field does in the
      // window; the keyboard's way onto the board is Tab.
      shape.addEventListener('mousedown', (event) => event.preventDefault());
      fields.push({shape, caption, row});
    }
    board.addEventListener('keydown', boardKey);
  }

  // The board is one tab stop, an ARIA grid with a roving tabindex: the arrows move
  // between the fields in use, Home and End go to the ends of the row, and Enter or
  // Space on a field does what a click on it does. `cursor` is the field that takes
  // the board's focus.
  let cursor = 0;
  const boardSize = () => fields.filter((f) => f.row === fields[0].row && !f.shape.hidden).length;

  function boardKey(event) {
    const at = fields.findIndex((f) => f.shape === event.target);
    if (at < 0 || busy || ended || event.altKey || event.ctrlKey || event.metaKey)
      return;
    const size = boardSize();
    let r = Math.floor(at / 6), c = at % 6;
    const key = event.key;
    if (key === 'ArrowLeft')
      c = Math.max(0, c - 1);
    else if (key === 'ArrowRight')
      c = Math.min(size - 1, c + 1);
    else if (key === 'ArrowUp')
      r = Math.max(0, r - 1);
    else if (key === 'ArrowDown')
      r = Math.min(size - 1, r + 1);
    else if (key === 'Home')
      c = 0;
    else if (key === 'End')
      c = size - 1;
    else if (key === 'Enter' || key === ' ')
      fieldClick(r, c);
    else
      return;
    event.preventDefault();
    moveCursor(r * 6 + c);
    fields[cursor].shape.focus();
  }

  function moveCursor(index) {
    cursor = index;
    fields.forEach((f, k) => { f.shape.tabIndex = k === cursor ? 0 : -1; });
  }

  // ---- The menu bar ----

  // The menu bar's menus open on a click, and on hovering once one is open; an
  // item's click closes the menu and runs its command. From the keyboard F10, or Alt
  // pressed alone, takes the bar on its first menu; the arrows move, Enter and Space
  // choose and Escape goes back to the control that had the focus, as in a Windows
  // menu bar (the ARIA menubar pattern). No item has an access key or a shortcut.
  let openMenu = null; // the .menu whose popup is open
  let barFocus = null; // the control that had the focus when the keyboard took the bar
  const titles = [];   // the menu bar's .menu-title buttons

  function closeAll() {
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

  function toggleBar() {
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

  function buildMenu() {
    let menu = null;
    let submenu = null;
    for (const item of definition.menu) {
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

  // ---- Drawing the state ----

  let shown = null; // the state drawn last

  function draw(state) {
    shown = state;
    state.fields.forEach((field, index) => {
      const {shape, caption} = fields[index];
      shape.hidden = !field.shapeVisible;
      shape.style.background = field.fill;
      caption.hidden = !field.captionVisible;
      if (caption.textContent !== field.text)
        caption.textContent = field.text;
      caption.style.color = field.color;
      shape.setAttribute('aria-label', field.name);
      shape.setAttribute('aria-selected', String(field.selected));
    });
    // A row of hidden fields is no row of the board; the touch layout sizes the
    // board by the rows it shows.
    const rows = [...new Set(fields.map((f) => f.row))];
    for (const row of rows)
      row.hidden = fields.every((f) => f.row !== row || f.shape.hidden);
    board.style.setProperty('--size', rows.filter((row) => !row.hidden).length);
    const focused = document.activeElement;
    // A smaller New hides the field the board's focus was on: its row's or column's
    // last field in use takes it.
    const size = boardSize();
    moveCursor(Math.min(Math.floor(cursor / 6), size - 1) * 6 + Math.min(cursor % 6, size - 1));
    if (focused && focused.classList.contains('shape') && focused.hidden)
      fields[cursor].shape.focus();
    for (const [name, enabled] of Object.entries(state.enabled))
      controls.get(name).disabled = !enabled;
    // A button disabled while it has the focus hands it on along the tab order, as the
    // window's toolkit does (Done, after its verdict, to the 1 button).
    if (focused && focused.disabled)
      focusNextStop(focused, 1);
    for (const [name, checked] of Object.entries(state.checked))
      menuItems.get(name).setAttribute('aria-checked', String(checked));
    // test-only {
    if (testing)
      window.tallimoTest.state = state;
    // } test-only
  }

  // ---- Events ----

  // Handlers still running, for tests that wait until the page is idle; one that
  // waits for a box to be closed counts only once the box is closed.
  let running = 0;
  function tracked(handler) {
    return async (...args) => {
      ++running;
      try {
        return await handler(...args);
      } finally {
        --running;
      }
    };
  }

  async function send(message) {
    const answer = await request(message);
    draw(answer.state);
    return answer;
  }

  // What the page does itself, by the command's name; every other command is the
  // game's, run by the worker. New blocks the window while the worker searches.
  const pageCommands = new Map([
    ['New', blocking],
    ['Exit', exitGame],
    ['Copyright', () => showBox(definition.window.title, definition.texts.copyright)],
    ['About', () => showBox(definition.texts.aboutTitle, definition.texts.about)],
    ['Website', () => void window.open(definition.texts.websiteUrl, '_blank', 'noopener')],
  ]);

  const run = tracked(async (command) => {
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
    await showBox(definition.window.title, answer.state.message);
    // Done's commands switch only once its box is closed.
    await send({type: 'boxClosed'});
  });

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

  // In the fields' own words, what a command changed on the board; nothing where it
  // changed nothing.
  function changeSaid(command, before, after) {
    const changed = after.fields.filter((field, k) => field.text !== before.fields[k].text ||
                                                      field.fill !== before.fields[k].fill);
    if (changed.length === 0)
      return '';
    if (command === 'ClearAll')
      return kSaidCleared;
    if (command === 'Show')
      return kSaidShown;
    return changed.length === 1 ? changed[0].name : '';
  }

  // The polite live region: a new text node each time, so that the same words said
  // twice are heard twice.
  function say(text) {
    if (!text)
      return;
    said.replaceChildren(document.createTextNode(text));
    // test-only {
    if (testing)
      window.tallimoTest.said.push(text);
    // } test-only
  }

  const fieldClick = tracked(async (r, c) => {
    if (busy || ended)
      return;
    await send({type: 'field', r, c});
  });

  // An information box: modal, closed by OK, Enter, Space or Escape; focus goes back
  // to where it was.
  function showBox(title, text) {
    const focused = document.activeElement;
    boxTitle.textContent = title;
    boxText.textContent = text.replaceAll('\r\n', '\n');
    return new Promise((resolve) => {
      const closed = () => {
        box.removeEventListener('close', closed);
        if (focused && focused !== document.body)
          focused.focus();
        resolve();
      };
      box.addEventListener('close', closed);
      box.showModal();
      boxOk.focus();
    });
  }
  boxOk.addEventListener('click', () => box.close());
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      box.close();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      boxOk.focus();
    }
  });

  // A page may close only a window that a script opened; anywhere else the game ends
  // in its page and offers a new one.
  function exitGame() {
    window.close();
    ended = true;
    worker.terminate();
    win.hidden = true;
    document.getElementById('endedText').textContent = kEndedText;
    const restart = document.getElementById('restart');
    restart.textContent = kRestartText;
    restart.addEventListener('click', () => location.reload());
    document.getElementById('ended').hidden = false;
    restart.focus();
  }

  // Tab and Shift+Tab go round the enabled tab stops (stops()): the window's tab
  // order, then Show while it is on, then the board, or in the touch layout the order
  // they are shown in; Enter or Space presses a button, and keys do nothing while New
  // runs. F10, or Alt
  // pressed and released alone, takes the menu bar or leaves it.
  let altAlone = false;
  document.addEventListener('keydown', (event) => {
    document.documentElement.classList.add('keys');
    altAlone = event.key === 'Alt' && !event.repeat;
    if (box.open || ended)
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
    if (menuBar.contains(event.target))
      return;
    if (event.key === 'Escape' && openMenu)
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
    if (!box.open && !ended && !busy)
      toggleBar();
  }, true);
  document.addEventListener('pointerdown', () => {
    altAlone = false;
    document.documentElement.classList.remove('keys');
  }, true);

  // The page's tab stops: the window's tab order, the buttons outside it, the board.
  function stops() {
    const field = fields[cursor].shape;
    if (touchLayout())
      return [...client.children].flatMap((node) => node === board ? [field]
                                           : node.classList.contains('button') ? [node] : []);
    const others = definition.controls.filter((c) => c.kind === 'button' && c.tabOrder < 0)
                       .map((c) => controls.get(c.name));
    return [...tabStops.map((stop) => stop.node), ...others, field];
  }

  // The enabled tab stop after (step 1) or before (-1) the given element, wrapping
  // around; the first or last one from an element that is no tab stop.
  function focusNextStop(from, step) {
    const all = stops();
    const at = all.indexOf(from);
    for (let k = 1; k <= all.length; ++k) {
      const index = at < 0 ? (step > 0 ? k - 1 : all.length - k)
                           : (at + step * k + all.length * k) % all.length;
      if (!all[index].disabled) {
        all[index].focus();
        return;
      }
    }
  }

  // ---- Fitting the viewport ----

  // Below this many CSS pixels a button of the scaled window is too small to hit.
  const kSmallestButton = 24;

  // The window's client area, scaled down to fit and never cut off; never enlarged,
  // so that on a large screen it is the design's pixels. The menu bar and its menus
  // keep their size above it, so that they stay as easy to hit and to read. Where the
  // scaled client area would show a button under kSmallestButton, the style sheet
  // lays the same window out for a thumb (.touch).
  function fit() {
    if (!definition)
      return;
    const {width, menuHeight, clientHeight} = definition.window;
    const fitted = (across, down) => Math.min(1, across / width, (down - menuHeight) / clientHeight);
    const button = Math.min(...definition.controls.filter((c) => c.kind === 'button')
                                .map((c) => Math.min(c.box.width, c.box.height)));
    const touch = button * fitted(window.innerWidth, window.innerHeight) < kSmallestButton;
    document.documentElement.classList.toggle('touch', touch);
    arrange();
    for (const property of ['--shown-width', '--shown-height'])
      win.style.removeProperty(property);
    if (touch) {
      client.style.transform = '';
      win.style.left = '';
      win.style.top = '';
      delete win.dataset.scale;
      return;
    }
    const scale = fitted(stage.clientWidth, stage.clientHeight);
    const shownWidth = width * scale;
    const shownHeight = menuHeight + clientHeight * scale;
    const left = Math.max(0, Math.floor((stage.clientWidth - shownWidth) / 2));
    const top = Math.max(0, Math.floor((stage.clientHeight - shownHeight) / 2));
    client.style.transform = scale === 1 ? 'none' : `scale(${scale})`;
    if (scale !== 1) {
      win.style.setProperty('--shown-width', shownWidth + 'px');
      win.style.setProperty('--shown-height', shownHeight + 'px');
    }
    win.style.left = left + 'px';
    win.style.top = top + 'px';
    win.dataset.scale = String(scale);
  }
  window.addEventListener('resize', fit);

  // ---- Start ----

  async function start() {
    // test-only {
    if (testing)
      window.tallimoTest = {
        aPuzzle: async () => (await request({type: 'puzzle'})).aPuzzle,
        bench: (size, numbers, puzzles, seed, walkers = false) =>
          request({type: 'bench', size, numbers, puzzles, seed, walkers}),
        busy: () => busy,
        pending: () => pending.size + (box.open ? 0 : running),
        walkers: () => request({type: 'walkers'}),
        command: (name) => run(name),
        breakWalkers: (kill, failing) => request({type: 'breakWalkers', kill, failing}),
        said: [],
      };
    // } test-only
    // Seeded once per load from the clock in milliseconds.
    let seed = Date.now();
    // test-only {
    if (testing && params.has('seed'))
      seed = Number(params.get('seed'));
    // } test-only
    const answer = await request({type: 'start', seed});
    definition = answer.definition;
    buildWindow();
    draw(answer.state);
    // Shown before it is fitted, so that the touch layout's places can be read.
    win.hidden = false;
    fit();
    tabStops[0].node.focus();
    setBusy(false);
    // test-only {
    if (testing) {
      window.tallimoTest.threads = answer.threads;
      window.tallimoTest.workers = answer.workers;
      window.tallimoTest.readyAt = performance.now();
      window.tallimoTest.ready = true;
    }
    // } test-only
    return answer.threads;
  }

  // Offline after one visit: the service worker keeps this version of the site, with
  // the one build this page runs, as the game's worker says once it has started (it
  // falls back to the single-thread build where the threaded one cannot run). A
  // returning visit asks for a new version once its board is out (browsers do not
  // always look on their own); that version installs and waits until every page of
  // this one is closed, so the game on the board is never reloaded or handed to
  // another version's files.
  function registerServiceWorker(started) {
    if (!('serviceWorker' in navigator))
      return;
    const returning = navigator.serviceWorker.controller !== null;
    started.then((threads) => navigator.serviceWorker.register(
      'sw.js?build=' + (threads ? 'mt' : 'st'))).then((registration) => {
      if (returning)
        return registration.update();
    }).catch(() => {});
  }

  function cannotStart(text) {
    win.hidden = true;
    const failed = document.getElementById('failed');
    failed.textContent = text;
    failed.hidden = false;
  }

  if (typeof WebAssembly !== 'object') {
    cannotStart(kNoWebAssembly);
  } else if (typeof Worker !== 'function') {
    cannotStart(kNoWorkers);
  } else {
    let workerScript = 'worker.js';
    // test-only {
    // ?plain: New over plain workers on an isolated page too, to compare the two.
    if (testing && params.has('plain'))
      workerScript += '?plain';
    // } test-only
    worker = new Worker(workerScript);
    worker.onmessage = answered;
    // A script of the worker's that does not load, or not as a script, stops it.
    worker.onerror = () => {
      if (!definition)
        cannotStart(kNotLoaded);
    };
    const started = start();
    started.catch(() => cannotStart(kNotLoaded));
    registerServiceWorker(started);
  }
})();
