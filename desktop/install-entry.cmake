# Writes the menu entry at install time, naming tul by its installed path.
# Set before: TUL_ENTRY_TEMPLATE, TUL_BINDIR, TUL_DATADIR.
set(TUL_EXEC "${CMAKE_INSTALL_PREFIX}/${TUL_BINDIR}/tul")
# Exec takes a path with spaces or quotes only quoted (\ " ` $ escaped), TryExec only plain.
set(TUL_EXEC_ARG "${TUL_EXEC}")
if(TUL_EXEC MATCHES "[ \"'\\\\$`]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" escaped "${TUL_EXEC}")
  set(TUL_EXEC_ARG "\"${escaped}\"")
endif()
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TUL_DATADIR}/applications/tul.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${TUL_ENTRY_TEMPLATE}" "${entry}" @ONLY)
