// The box-drawing and block characters of code page 437 as geometry: the
// page draws them as rectangles rather than with a font's glyphs, which do
// not reach the edges of a cell of every size and leave seams between
// rows. No DOM here: the style rules are text the page puts in.

// "v B Y0 Y1" is a vertical line in the band B (c the middle; 1 and 2 the
// left and right lines of a double one) from Y0 down to Y1; "h B X0 X1" a
// horizontal one (c; 1 the upper, 2 the lower line) from X0 to X1; "r X0
// Y0 X1 Y1" a block. An end is 0 or E (the cell's edges), m (its middle), or
// a crossing line's band: its near side (c, 1, 2) or its far side (c+, 1+,
// 2+).
export const BoxGeometry = {
  '─': 'h c 0 E', '│': 'v c 0 E', '┌': 'v c c E; h c c E', '┐': 'v c c E; h c 0 c+', '└': 'v c 0 c+; h c c E',
  '┘': 'v c 0 c+; h c 0 c+', '├': 'v c 0 E; h c c E', '┤': 'v c 0 E; h c 0 c+', '┬': 'h c 0 E; v c c E',
  '┴': 'h c 0 E; v c 0 c+', '┼': 'h c 0 E; v c 0 E',
  '═': 'h 1 0 E; h 2 0 E', '║': 'v 1 0 E; v 2 0 E',
  '╔': 'v 1 1 E; v 2 2 E; h 1 1 E; h 2 2 E', '╗': 'v 2 1 E; v 1 2 E; h 1 0 2+; h 2 0 1+',
  '╚': 'v 1 0 2+; v 2 0 1+; h 2 1 E; h 1 2 E', '╝': 'v 2 0 2+; v 1 0 1+; h 2 0 2+; h 1 0 1+',
  '╠': 'v 1 0 E; v 2 0 1+; v 2 2 E; h 1 2 E; h 2 2 E', '╣': 'v 2 0 E; v 1 0 1+; v 1 2 E; h 1 0 1+; h 2 0 1+',
  '╦': 'h 1 0 E; h 2 0 1+; h 2 2 E; v 1 2 E; v 2 2 E', '╩': 'h 2 0 E; h 1 0 1+; h 1 2 E; v 1 0 1+; v 2 0 1+',
  '╬': 'h 1 0 1+; h 1 2 E; h 2 0 1+; h 2 2 E; v 1 0 1+; v 1 2 E; v 2 0 1+; v 2 2 E',
  '╒': 'v c 1 E; h 1 c E; h 2 c E', '╓': 'v 1 c E; v 2 c E; h c 1 E', '╕': 'v c 1 E; h 1 0 c+; h 2 0 c+',
  '╖': 'v 1 c E; v 2 c E; h c 0 2+', '╘': 'v c 0 2+; h 1 c E; h 2 c E', '╙': 'v 1 0 c+; v 2 0 c+; h c 1 E',
  '╛': 'v c 0 2+; h 1 0 c+; h 2 0 c+', '╜': 'v 1 0 c+; v 2 0 c+; h c 0 2+', '╞': 'v c 0 E; h 1 c E; h 2 c E',
  '╟': 'v 1 0 E; v 2 0 E; h c 2 E', '╡': 'v c 0 E; h 1 0 c+; h 2 0 c+', '╢': 'v 1 0 E; v 2 0 E; h c 0 1+',
  '╤': 'h 1 0 E; h 2 0 E; v c 2 E', '╥': 'h c 0 E; v 1 c E; v 2 c E', '╧': 'h 1 0 E; h 2 0 E; v c 0 1+',
  '╨': 'h c 0 E; v 1 0 c+; v 2 0 c+', '╪': 'h 1 0 E; h 2 0 E; v c 0 E', '╫': 'v 1 0 E; v 2 0 E; h c 0 E',
  '█': 'r 0 0 E E', '▀': 'r 0 0 E m', '▄': 'r 0 m E E', '▌': 'r 0 0 m E', '▐': 'r m 0 E E',
};
export const boxClass = (character) => `g${character.codePointAt(0).toString(16)}`;

// The rectangles of `character` in a cell of `width` x `height` device
// pixels, each { x0, x1, y0, y1 } in whole pixels, x1 or y1 null where it
// reaches the cell's far edge. Lines are an eighth of the width thick, a
// double line two with a line's gap between them.
export function boxRectangles(character, width, height) {
  const thickness = Math.max(1, Math.round(width / 8));
  const bands = (size) => {
    const single = Math.floor((size - thickness) / 2);
    const first = Math.floor((size - 3 * thickness) / 2);
    return { c: single, 1: first, 2: first + 2 * thickness };
  };
  const axes = { x: { size: width, bands: bands(width) }, y: { size: height, bands: bands(height) } };
  const end = (axis, token) => {
    if (token === '0') return 0;
    if (token === 'E') return null;
    if (token === 'm') return Math.floor(axes[axis].size / 2);
    const band = axes[axis].bands[token.replace('+', '')];
    return token.endsWith('+') ? band + thickness : band;
  };
  return BoxGeometry[character].split('; ').map((segment) => {
    const [kind, ...ends] = segment.split(' ');
    if (kind === 'r') return { x0: end('x', ends[0]), x1: end('x', ends[2]), y0: end('y', ends[1]), y1: end('y', ends[3]) };
    const at = axes[kind === 'v' ? 'x' : 'y'].bands[ends[0]];
    const [from, to] = [end(kind === 'v' ? 'y' : 'x', ends[1]), end(kind === 'v' ? 'y' : 'x', ends[2])];
    return kind === 'v' ? { x0: at, x1: at + thickness, y0: from, y1: to } : { x0: from, x1: to, y0: at, y1: at + thickness };
  });
}

// The rules that draw each box character for a cell of `width` x `height`
// device pixels: solid rectangles placed in whole device pixels, those that
// reach the cell's far edge sized to it, so that no seam shows between rows.
export function boxRules(width, height) {
  const px = (devicePixels) => `${devicePixels}px`;
  const span = (from, to) => (to === null ? `calc(100% - ${px(from)})` : px(to - from));
  const layer = ({ x0, x1, y0, y1 }) =>
    `linear-gradient(currentColor, currentColor) ${px(x0)} ${px(y0)} / ${span(x0, x1)} ${span(y0, y1)} no-repeat`;
  return Object.keys(BoxGeometry)
    .map((character) => `#screen .${boxClass(character)}::before { background: ${boxRectangles(character, width, height).map(layer).join(', ')}; }`)
    .join('\n');
}
