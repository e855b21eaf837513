# Helpers of the install step (run by `cmake --install`, where
# CMAKE_INSTALL_PREFIX is the prefix and DESTDIR, if set, the staging root).

# The desktop entry's Exec value for one program path: quoted, so that a
# blank in the prefix does not split it, with the characters that quoting
# and the entry's own string syntax reserve escaped.
function(quillock_desktop_exec path out)
  string(REPLACE "\\" "\\\\" quoted "${path}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
  endforeach()
  string(REPLACE "%" "%%" quoted "${quoted}")
  # The value of a key is read with \\ standing for one backslash.
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

function(quillock_install_desktop_entry template written launcher destination)
  quillock_desktop_exec("${launcher}" QUILLOCK_EXEC)
  # TryExec is a plain string value: only its own escapes apply.
  string(REPLACE "\\" "\\\\" QUILLOCK_TRYEXEC "${launcher}")
  configure_file("${template}" "${written}" @ONLY)
  file(INSTALL "${written}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}")
endfunction()

# A relative symbolic link `link` (a path under the prefix) to `target`.
function(quillock_install_link target link)
  set(at "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${link}")
  get_filename_component(folder "${at}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  message(STATUS "Installing: ${at} -> ${target}")
  file(CREATE_LINK "${target}" "${at}" SYMBOLIC)
endfunction()
