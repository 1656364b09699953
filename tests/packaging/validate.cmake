# Checks the packaging files in the source tree. Run by CTest as a script (cmake -P).
# Validators that are not installed are skipped, the consistency checks always run.
set(app_id org.example.Brimlox)
set(desktop ${SOURCE_DIR}/packaging/${app_id}.desktop)
set(metainfo ${SOURCE_DIR}/packaging/${app_id}.metainfo.xml)
set(failures 0)

macro(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failures "${failures} + 1")
endmacro()

foreach(f ${desktop} ${metainfo} ${SOURCE_DIR}/doc/brimlox.rtf ${SOURCE_DIR}/resources/icons/brimlox.svg)
  if(NOT EXISTS ${f})
    fail("missing ${f}")
  endif()
endforeach()
foreach(size 16 32 48 64 128 256)
  if(NOT EXISTS ${SOURCE_DIR}/packaging/icons/${size}x${size}/brimlox.png)
    fail("missing packaging/icons/${size}x${size}/brimlox.png")
  endif()
endforeach()

if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # desktop-file-validate exits 0 on hints too; any "error:" line is a real fault.
  if(NOT rc EQUAL 0 OR out MATCHES "error:")
    fail("desktop-file-validate rejects ${desktop}:\n${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not found, desktop entry not validated")
endif()

if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color ${metainfo}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("appstreamcli rejects ${metainfo}:\n${out}")
  endif()
else()
  message(STATUS "appstreamcli not found, metainfo not validated")
endif()

# The pieces must name each other: the launchable, the desktop file name and the icon.
file(READ ${desktop} desktop_text)
file(READ ${metainfo} metainfo_text)
if(NOT metainfo_text MATCHES "<id>${app_id}</id>")
  fail("metainfo id is not ${app_id}")
endif()
if(NOT metainfo_text MATCHES "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>")
  fail("metainfo launchable does not name ${app_id}.desktop")
endif()
if(NOT desktop_text MATCHES "\nIcon=brimlox\n" OR NOT desktop_text MATCHES "\nExec=brimlox %f\n")
  fail("desktop entry must start brimlox with a file and use the brimlox icon")
endif()
# Without a registered main category the menus file the program under "Other".
if(NOT desktop_text MATCHES "\nCategories=[^\n]*Office;")
  fail("desktop entry lacks its main category Office")
endif()
foreach(type text/rtf application/rtf text/plain)
  if(NOT desktop_text MATCHES "MimeType=[^\n]*${type};")
    fail("desktop entry does not offer ${type}")
  endif()
  if(NOT metainfo_text MATCHES "<mediatype>${type}</mediatype>")
    fail("metainfo does not provide ${type}")
  endif()
endforeach()

# The help document is generated from its source: a stale copy means an edit was not regenerated.
if(PYTHON)
  execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/scripts/gen_help_rtf.py
      ${SOURCE_DIR}/doc/brimlox.sk.txt ${BINARY_DIR}/brimlox.rtf
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("gen_help_rtf.py failed:\n${out}")
  else()
    file(SHA256 ${BINARY_DIR}/brimlox.rtf fresh)
    file(SHA256 ${SOURCE_DIR}/doc/brimlox.rtf committed)
    if(NOT fresh STREQUAL committed)
      fail("doc/brimlox.rtf is out of date: run scripts/gen_help_rtf.py doc/brimlox.sk.txt doc/brimlox.rtf")
    endif()
  endif()
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} packaging check(s) failed")
endif()
message(STATUS "packaging files are valid")
