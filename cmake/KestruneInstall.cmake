# What `cmake --install` puts where (the Debian package is this under /usr):
#   bin/kestrune, bin/kestrune-pack
#   share/man/man1/kestrune.1, kestrune-pack.1   from docs/man/*.1.in
#   share/kestrune/showcase/demo.dat             examples/showcase packed
#   share/kestrune/web/                          the web player for export-web,
#                                                from KESTRUNE_WEB_RUNTIME_DIR
#   share/doc/kestrune/README.md
# The man pages take the version from project() like --version does.
include(GNUInstallDirs)

set(KESTRUNE_SHOWCASE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/kestrune/showcase)
set(KESTRUNE_WEB_DIR ${CMAKE_INSTALL_FULL_DATADIR}/kestrune/web)
set(man_pages kestrune.1)
if(TARGET kestrune-pack)
  list(APPEND man_pages kestrune-pack.1)
endif()
foreach(page IN LISTS man_pages)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(TARGETS kestrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The showcase is packed by our own kestrune-pack at build time, the way a
# demo ships; a cross build cannot run the packer, and has no install.
if(TARGET kestrune-pack AND NOT CMAKE_CROSSCOMPILING)
  install(TARGETS kestrune-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(showcase_source ${PROJECT_SOURCE_DIR}/examples/showcase/data)
  set(showcase_stage ${PROJECT_BINARY_DIR}/packed-showcase/stage)
  set(showcase_archive ${PROJECT_BINARY_DIR}/packed-showcase/demo.dat)
  file(GLOB_RECURSE showcase_files CONFIGURE_DEPENDS ${showcase_source}/*)
  add_custom_command(OUTPUT ${showcase_archive}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${showcase_stage}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${showcase_source} ${showcase_stage}/data
    COMMAND kestrune-pack create ${showcase_archive} ${showcase_stage}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${showcase_stage}
    DEPENDS kestrune-pack ${showcase_files}
    COMMENT "Packing the showcase into ${showcase_archive}"
    VERBATIM)
  add_custom_target(packed_showcase ALL DEPENDS ${showcase_archive})
  install(FILES ${showcase_archive} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrune/showcase)
endif()

# The web player is built by emscripten apart (scripts/build-web); a build
# that names its folder installs it where export-web looks beside the
# installed program.
set(KESTRUNE_WEB_RUNTIME_DIR "" CACHE PATH "The built web player (build-web/web) to install")
if(KESTRUNE_WEB_RUNTIME_DIR)
  set(web_runtime_files)
  foreach(file IN ITEMS index.html web_page.js kestrune.js kestrune.wasm)
    if(NOT EXISTS ${KESTRUNE_WEB_RUNTIME_DIR}/${file})
      message(FATAL_ERROR "KESTRUNE_WEB_RUNTIME_DIR has no ${file}: build it with scripts/build-web")
    endif()
    list(APPEND web_runtime_files ${KESTRUNE_WEB_RUNTIME_DIR}/${file})
  endforeach()
  install(FILES ${web_runtime_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrune/web)
endif()
