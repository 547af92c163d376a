// The page: the full-screen calculator drawn from the screen model's cells,
// the keys given to it, and a way to start again when it ends.
import createCalculatorModule from './calculator.mjs';

const Rows = 25;
const Columns = 80;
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
const shown = { rows: new Array(Rows).fill(''), cursorRow: 1, cursorColumn: 1, cursorShown: false };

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

function draw(cells, cursorRow, cursorColumn, cursorShown) {
  for (let row = 0; row < Rows; row++) {
    const html = rowHtml(cells, row, cursorShown && row + 1 === cursorRow ? cursorColumn : 0);
    if (html !== shown.rows[row]) {
      rowElements[row].innerHTML = html;
      shown.rows[row] = html;
    }
  }
  Object.assign(shown, { cursorRow, cursorColumn, cursorShown });
}

// Typed keys, oldest first, as code | scan code << 8.
const keys = [];
let breakRequested = false;

// The keys without a character, by the engine's PcKey numbers.
const PcKeys = ['ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
  'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12'];
const ControlKeys = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };

let module = null;
let running = false;

function keyCode(event) {
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'c') return 'break';
  if (event.metaKey) return null;
  const pcKey = PcKeys.indexOf(event.key);
  if (pcKey >= 0) {
    const modifier = event.altKey ? 3 : event.ctrlKey ? 2 : event.shiftKey ? 1 : 0;
    return module._qv_page_scan_code(pcKey, modifier) << 8;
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
  if (!running) return;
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
  nextKey: () => (keys.length > 0 ? keys.shift() : -1),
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
  keys.length = 0;
  breakRequested = false;
  running = true;
  document.body.dataset.state = 'running';
  screen.focus();
  const cause = await module.ccall('qv_page_run', 'number', [], [], { async: true });
  running = false;
  document.body.dataset.state = 'ended';
  document.body.dataset.endCause = String(cause);
  ended.hidden = false;
  restart.focus();
}

restart.addEventListener('click', () => run());

module = await createCalculatorModule({ page });
// What the tests read besides #screen: the cursor as the model has it.
window.calculatorPage = { shown };
run();
