# Each source folder is a library whose headers are seen only by itself and
# by the libraries that link it: a folder gets an include root of its own in
# the build tree holding just that folder, so "#include "mainwindow/..."" from
# a lower folder finds no file.
function(quillock_folder_includes target folder)
  set(root "${CMAKE_BINARY_DIR}/folder_includes/${folder}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
