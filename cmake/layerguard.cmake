# Fails when a source of the GUI-free core includes Qt Widgets or Qt Gui by
# a module path (<QtWidgets/QWidget>, <QtGui>): the core's include paths
# leave the plain <QWidget> out already, but Qt's folder is on them, so the
# module path would compile. Run with -DSOURCES_FILE=<list> -DSTAMP=<file>.
file(READ "${SOURCES_FILE}" sources)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Qt(Widgets|Gui)[/>\"]")
  if(lines)
    list(APPEND found "${source}: ${lines}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "The core must not use Qt Widgets or Qt Gui:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
