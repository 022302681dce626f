# Writes the desktop entry at install time, when the prefix is known
# (`cmake --install --prefix P` chooses it then): its Exec names the
# installed game by its full path, since a prefix's bin folder (~/.local/bin)
# is not always on the PATH the desktop session started with. Set before
# including: ZORBENA_APP_ID, ZORBENA_BINDIR (absolute, or relative to the
# prefix), ZORBENA_DESKTOP_IN and ZORBENA_DESKTOP_OUT.
set(bindir "${ZORBENA_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
set(ZORBENA_EXEC "${bindir}/zorbena")
# The desktop entry's Exec rules: % doubles; a path with a reserved
# character is quoted, with " ` $ \ escaped inside the quotes and every \
# escaped once more as the value is a string.
string(REPLACE "%" "%%" ZORBENA_EXEC "${ZORBENA_EXEC}")
if(ZORBENA_EXEC MATCHES "[] \t\n\"'\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" ZORBENA_EXEC "${ZORBENA_EXEC}")
  string(REPLACE "\\" "\\\\" ZORBENA_EXEC "${ZORBENA_EXEC}")
  set(ZORBENA_EXEC "\"${ZORBENA_EXEC}\"")
endif()
configure_file("${ZORBENA_DESKTOP_IN}" "${ZORBENA_DESKTOP_OUT}" @ONLY)
