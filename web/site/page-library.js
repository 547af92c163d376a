// The page's side of web/PageTerminal.cpp, linked into the page's module
// (--js-library). Each call goes to the handler that the page hands to the
// module as `page` (site/page.mjs).
mergeInto(LibraryManager.library, {
  qv_page_draw: function (cells, cursorRow, cursorColumn, cursorShown, border) {
    Module['page'].draw(HEAPU32.subarray(cells >> 2, (cells >> 2) + 2000), cursorRow, cursorColumn, cursorShown !== 0, border);
  },
  qv_page_next_key: function () {
    return Module['page'].nextKey();
  },
  qv_page_take_break: function () {
    return Module['page'].takeBreak() ? 1 : 0;
  },
  qv_page_discard_keys: function () {
    Module['page'].discardKeys();
  },
  qv_page_beep: function () {
    Module['page'].beep();
  },
});
