# Fails when a source of a window folder below app/ (views/, basket/, the
# gui/ folders of the domains, widgets/) includes a header of app/: app puts
# those windows together, so a way back would make the layers one knot.
# Run with -DSOURCES_FILE=<list> -DSTAMP=<file>.
file(READ "${SOURCES_FILE}" sources)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/")
  if(lines)
    list(APPEND found "${source}: ${lines}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "Only app/ may include app/ headers:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
