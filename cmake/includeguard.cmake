# Fails when a source includes what its layer must not. Run with
# -DRULE=<core|app> -DSOURCES_FILE=<list> -DSTAMP=<file>.
#   core: a source of the GUI-free core includes Qt Widgets, Qt Gui or Qt DBus
#         by a module path (<QtWidgets/QWidget>, <QtGui>, <QtDBus/...>): the
#         core's include paths leave the plain <QWidget> out already, but Qt's
#         folder is on them, so the module path would compile. The desktop's
#         notifications are the desktop program's own business.
#   app:  a source of a window folder below app/ (views/, basket/, the gui/
#         folders of the domains, widgets/, render/) includes a header of app/:
#         app puts those windows together, so a way back would make the layers
#         one knot.
if(RULE STREQUAL "core")
  set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"]Qt(Widgets|Gui|DBus)[/>\"]")
  set(complaint "The core must not use Qt Widgets, Qt Gui or Qt DBus")
elseif(RULE STREQUAL "app")
  set(pattern "^[ \t]*#[ \t]*include[ \t]*\"app/")
  set(complaint "Only app/ may include app/ headers")
else()
  message(FATAL_ERROR "includeguard.cmake: unknown RULE '${RULE}'")
endif()
file(READ "${SOURCES_FILE}" sources)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "${pattern}")
  if(lines)
    list(APPEND found "${source}: ${lines}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "${complaint}:\n  ${text}")
endif()
file(TOUCH "${STAMP}")
