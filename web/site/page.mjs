// The page: the full-screen calculator drawn from the screen model's cells,
// the keys given to it, and a way to start again when it ends.
import createCalculatorModule from './calculator.mjs';

const Rows = 25;
const Columns = 80;
const frame = document.getElementById('frame');
const screen = document.getElementById('screen');
const ended = document.getElementById('ended');
const restart = document.getElementById('restart');

const rowElements = [];
for (let row = 0; row < Rows; row++) {
  const element = document.createElement('div');
  element.className = 'row';
  element.textContent = ' '.repeat(Columns);
  screen.append(element);
  rowElements.push(element);
}

// The last screen drawn, for the rows that changed and for tests.
const shown = { rows: new Array(Rows).fill(''), cursorRow: 1, cursorColumn: 1, cursorShown: false, border: 0 };

function escapeHtml(text) {
  return text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
}

function classesOf(attribute) {
  const blink = attribute & 0x80 ? ' blink' : '';
  return `f${attribute & 0x0f} b${(attribute >> 4) & 0x07}${blink}`;
}

// One row as runs of cells with the same attribute; the cursor's cell is a
// run of its own.
function rowHtml(cells, row, cursorColumn) {
  let html = '';
  let run = '';
  let runClass = null;
  const flush = () => {
    if (run) html += `<span class="${runClass}">${escapeHtml(run)}</span>`;
    run = '';
  };
  for (let column = 0; column < Columns; column++) {
    const cell = cells[row * Columns + column];
    const character = String.fromCodePoint(cell >>> 8);
    let cellClass = classesOf(cell & 0xff);
    if (column + 1 === cursorColumn) cellClass += ' cursor';
    if (cellClass !== runClass) {
      flush();
      runClass = cellClass;
    }
    run += character;
    if (column + 1 === cursorColumn) {
      flush();
      runClass = null;
    }
  }
  flush();
  return html;
}

function draw(cells, cursorRow, cursorColumn, cursorShown, border) {
  for (let row = 0; row < Rows; row++) {
    const html = rowHtml(cells, row, cursorShown && row + 1 === cursorRow ? cursorColumn : 0);
    if (html !== shown.rows[row]) {
      rowElements[row].innerHTML = html;
      shown.rows[row] = html;
    }
  }
  if (border !== shown.border) frame.style.background = `var(--pc${border})`;
  Object.assign(shown, { cursorRow, cursorColumn, cursorShown, border });
}

// Typed keys, oldest first: a character as its code, a key without one as
// its PcKey and modifier, whose scan code the module gives once it has
// loaded.
const keys = [];
let breakRequested = false;

// The keys without a character, by the engine's PcKey numbers.
const PcKeys = ['ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
  'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12'];
const ControlKeys = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };

let module = null;
// Keys are taken while the calculator runs, and while the page loads, as
// a terminal keeps what was typed before a program started; not while the
// ended page offers to start again.
let takingKeys = true;

function keyCode(event) {
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'c') return 'break';
  if (event.metaKey) return null;
  const pcKey = PcKeys.indexOf(event.key);
  if (pcKey >= 0) {
    const modifier = event.altKey ? 3 : event.ctrlKey ? 2 : event.shiftKey ? 1 : 0;
    return { pcKey, modifier };
  }
  if (event.ctrlKey || event.altKey) return null;
  if (event.key in ControlKeys) return ControlKeys[event.key];
  // A printable character of ASCII: its code is the code page's too.
  if (event.key.length === 1) {
    const code = event.key.charCodeAt(0);
    if (code >= 0x20 && code < 0x7f) return code;
  }
  return null;
}

document.addEventListener('keydown', (event) => {
  if (!takingKeys) return;
  const code = keyCode(event);
  if (code === null) return;
  event.preventDefault();
  if (code === 'break') breakRequested = true;
  else keys.push(code);
});

function beep() {
  try {
    const audio = (beep.context ??= new AudioContext());
    const tone = audio.createOscillator();
    tone.frequency.value = 800;
    tone.connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.1);
  } catch {
    // No sound: the beep is only a hint.
  }
}

const page = {
  draw,
  // As code | scan code << 8, or -1 when none is waiting.
  nextKey: () => {
    if (keys.length === 0) return -1;
    const key = keys.shift();
    return typeof key === 'number' ? key : module._qv_page_scan_code(key.pcKey, key.modifier) << 8;
  },
  takeBreak: () => {
    const was = breakRequested;
    breakRequested = false;
    return was;
  },
  discardKeys: () => {
    keys.length = 0;
  },
  beep,
};

async function run() {
  ended.hidden = true;
  takingKeys = true;
  document.body.dataset.state = 'running';
  screen.focus();
  const cause = await module.ccall('qv_page_run', 'number', [], [], { async: true });
  takingKeys = false;
  document.body.dataset.state = 'ended';
  document.body.dataset.endCause = String(cause);
  ended.hidden = false;
  restart.focus();
}

restart.addEventListener('click', () => {
  keys.length = 0;
  breakRequested = false;
  run();
});

module = await createCalculatorModule({ page });
// What the tests read besides #screen: the cursor and the border as the
// model has them, and the module's heap in use.
window.calculatorPage = { shown, heapInUse: () => module._qv_page_heap_in_use() };
run();
