# Installs the build into a scratch prefix and checks that the program arrives with everything
# a desktop needs to show and start it. Run by CTest as a script (cmake -P).
file(REMOVE_RECURSE ${DEST})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${DEST}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(expected
  bin/brimlox
  share/applications/org.example.Brimlox.desktop
  share/metainfo/org.example.Brimlox.metainfo.xml
  share/icons/hicolor/scalable/apps/brimlox.svg
  share/brimlox/brimlox.rtf
  share/doc/brimlox/brimlox.rtf
  share/doc/brimlox/copyright)
if(EXISTS ${DEST}/share/man/man1/brimlox.1.gz)
  list(APPEND expected share/man/man1/brimlox.1.gz)
else()
  list(APPEND expected share/man/man1/brimlox.1)
endif()
foreach(size 16 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/brimlox.png)
endforeach()

set(missing)
foreach(f IN LISTS expected)
  if(NOT EXISTS ${DEST}/${f})
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

# The manual page describes every option the program itself lists.
execute_process(COMMAND ${DEST}/bin/brimlox --help RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE help)
file(READ ${SOURCE_DIR}/doc/brimlox.1 manpage)
string(REGEX MATCHALL "(^|\n) +(-[a-z], )?--[a-z-]+" options "${help}")
if(NOT options)
  message(FATAL_ERROR "brimlox --help lists no options:\n${help}")
endif()
foreach(o IN LISTS options)
  string(REGEX REPLACE ".*--" "" o "${o}")
  string(REPLACE "-" "\\-" name "${o}")
  set(roff "\\-\\-${name}")
  string(FIND "${manpage}" "${roff}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page does not describe --${o}")
  endif()
endforeach()

# The libraries are linked in statically: headers or archives in the package would be clutter.
file(GLOB_RECURSE stray RELATIVE ${DEST} ${DEST}/*.h ${DEST}/*.a ${DEST}/*.cmake)
if(stray)
  message(FATAL_ERROR "development files installed: ${stray}")
endif()
# The installed tree as a software centre sees it: metainfo, desktop entry and icon together.
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --no-color ${DEST}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree rejects the installed files:\n${out}")
  endif()
endif()
message(STATUS "installed ${DEST}")
