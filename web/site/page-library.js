// The page's side of web/PageTerminal.cpp, linked into the page's module
// (--js-library). Each call goes to the handler that the page hands to the
// module as `page` (site/page.mjs), the cells by name.
mergeInto(LibraryManager.library, {
  qv_page_draw: function (characters, foregrounds, backgrounds, blinking, rows, columns, cursorRow, cursorColumn, cursorShown, border) {
    const cells = rows * columns;
    Module['page'].draw({
      rows,
      columns,
      characters: HEAPU32.subarray(characters >> 2, (characters >> 2) + cells),
      foregrounds: HEAPU8.subarray(foregrounds, foregrounds + cells),
      backgrounds: HEAPU8.subarray(backgrounds, backgrounds + cells),
      blinking: HEAPU8.subarray(blinking, blinking + cells),
    }, cursorRow, cursorColumn, cursorShown !== 0, border);
  },
  qv_page_input_size: function () {
    return Module['page'].inputSize();
  },
  qv_page_take_input: function (bytes) {
    HEAPU8.set(Module['page'].takeInput(), bytes);
  },
  qv_page_discard_input: function () {
    Module['page'].discardInput();
  },
  qv_page_beep: function () {
    Module['page'].beep();
  },
});
