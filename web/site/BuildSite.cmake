# The page's folder, made by `cmake -P` at build time:
#   - index.html, one self-contained file: the style sheet, the calculator's
#     module (its WebAssembly inside, as base64) and the page's scripts put
#     in where the source page names them, so that it works opened from
#     disk as well as served;
#   - sw.js, the service worker, its cache named after this build's files,
#     so that a new build replaces what an old one left offline.
# Given: SOURCE (web/site), MODULE (the built calculator.mjs), SITE (the
# folder to fill).
function(read_checked variable file)
  file(READ ${file} text)
  if(text MATCHES "</script")
    message(FATAL_ERROR "${file} holds </script, which would end its inline script early")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Replaces the one `what` in the variable's text; fails where it is missing.
function(replace_once variable what with)
  string(FIND "${${variable}}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "BuildSite.cmake: no '${what}' to replace")
  endif()
  string(REPLACE "${what}" "${with}" text "${${variable}}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/index.html page)
file(READ ${SOURCE}/page.css style)
read_checked(module ${MODULE})
read_checked(script ${SOURCE}/page.mjs)
read_checked(box_drawing ${SOURCE}/box-drawing.mjs)

# One module script: the calculator's module without its export, the page's
# own modules without their exports, then the page's script without its
# imports of them.
replace_once(module "export default createCalculatorModule;" "")
replace_once(script "import createCalculatorModule from './calculator.mjs';" "")
string(REGEX REPLACE "(^|\n)export " "\\1" box_drawing "${box_drawing}")
string(REGEX MATCH "import {[^}]*} from './box-drawing.mjs';" box_import "${script}")
if(NOT box_import)
  message(FATAL_ERROR "BuildSite.cmake: page.mjs does not import box-drawing.mjs")
endif()
replace_once(script "${box_import}" "${box_drawing}")
replace_once(page [[<link rel="stylesheet" href="page.css">]] "<style>\n${style}</style>")
replace_once(page [[<script type="module" src="page.mjs"></script>]]
             "<script type=\"module\">\n${module}\n${script}</script>")
file(WRITE ${SITE}/index.html "${page}")

foreach(file IN ITEMS manifest.webmanifest icon.svg)
  file(COPY ${SOURCE}/${file} DESTINATION ${SITE})
endforeach()

set(version "")
foreach(file IN ITEMS index.html manifest.webmanifest icon.svg)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND version ${hash})
endforeach()
string(SHA256 version "${version}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)
