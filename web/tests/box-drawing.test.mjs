// The page's box characters drawn at several cell sizes, against what each
// character is (an independent table of its arms, as its Unicode name says):
// at each edge of the cell exactly the lines of the arm that leaves there
// (none, one, or two), lines within the cell, and every rectangle inside it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BoxGeometry, boxRectangles } from '../site/box-drawing.mjs';

// Up, down, left, right: 0 no arm, 1 a single line, 2 a double one.
const Arms = {
  '─': '0011', '│': '1100', '┌': '0101', '┐': '0110', '└': '1001', '┘': '1010', '├': '1101', '┤': '1110',
  '┬': '0111', '┴': '1011', '┼': '1111', '═': '0022', '║': '2200', '╔': '0202', '╗': '0220', '╚': '2002',
  '╝': '2020', '╠': '2202', '╣': '2220', '╦': '0222', '╩': '2022', '╬': '2222', '╒': '0102', '╓': '0201',
  '╕': '0120', '╖': '0210', '╘': '1002', '╙': '2001', '╛': '1020', '╜': '2010', '╞': '1102', '╟': '2201',
  '╡': '1120', '╢': '2210', '╤': '0122', '╥': '0211', '╧': '1022', '╨': '2011', '╪': '1122', '╫': '2211',
};

// The cell's pixels, lit where a rectangle covers them.
function raster(character, width, height) {
  const lit = Array.from({ length: height }, () => Array(width).fill(false));
  for (const { x0, x1, y0, y1 } of boxRectangles(character, width, height)) {
    const [right, bottom] = [x1 ?? width, y1 ?? height];
    assert.ok(x0 >= 0 && y0 >= 0 && x0 < right && y0 < bottom && right <= width && bottom <= height,
      `${character} at ${width} x ${height}: a rectangle ${JSON.stringify({ x0, x1, y0, y1 })} outside the cell`);
    for (let y = y0; y < bottom; y++) for (let x = x0; x < right; x++) lit[y][x] = true;
  }
  return lit;
}

// The runs of lit pixels along one edge: the lines that cross it.
const lines = (pixels) => pixels.reduce((count, on, i) => count + (on && !pixels[i - 1] ? 1 : 0), 0);

test('every box character meets each edge of its cell with the lines of its arm there', () => {
  assert.deepEqual(Object.keys(Arms).sort(), Object.keys(BoxGeometry).filter((c) => !'█▀▄▌▐'.includes(c)).sort());
  for (const width of [5, 8, 9, 12, 15, 24, 33]) {
    const height = 2 * width;
    for (const [character, arms] of Object.entries(Arms)) {
      const lit = raster(character, width, height);
      const edges = [lit[0], lit[height - 1], lit.map((row) => row[0]), lit.map((row) => row[width - 1])];
      const found = edges.map(lines).join('');
      assert.equal(found, arms, `${character} at ${width} x ${height}: lines at the edges (up, down, left, right)`);
    }
  }
});

test('a line that crosses the cell is straight: the same pixels at both edges', () => {
  for (const width of [8, 15]) {
    for (const character of ['│', '║', '╫', '╪', '─', '═']) {
      const lit = raster(character, width, 2 * width);
      const vertical = '│║╫╪'.includes(character);
      const [first, last] = vertical ? [lit[0], lit.at(-1)] : [lit.map((row) => row[0]), lit.map((row) => row.at(-1))];
      assert.deepEqual(first, last, `${character} at width ${width}`);
    }
  }
});

test('the blocks fill their part of the cell', () => {
  const width = 9;
  const height = 18;
  for (const [character, inside] of [['█', () => true], ['▀', (x, y) => y < 9], ['▄', (x, y) => y >= 9],
    ['▌', (x) => x < 4], ['▐', (x) => x >= 4]]) {
    const lit = raster(character, width, height);
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) assert.equal(lit[y][x], inside(x, y), `${character} at ${x}, ${y}`);
  }
});
