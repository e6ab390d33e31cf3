# kestrune_duktape: Duktape compiled from the amalgamated source that
# duktape-dev ships (share/duktape: duktape.c, duktape.h, duk_config.h), with
# a configuration of ours that adds the interrupt counter and the
# execution-timeout check. Debian's shared library is built without them, and
# without them a script that never returns cannot be stopped.
#
# The three files are copied into the build folder with the two options
# switched on, so that duktape.c finds our duk_config.h beside it and nothing
# of ours ever sees the shared library's headers. The Windows chain
# (scripts/windows-deps) installs the same three files from Debian's source
# package under the same share/duktape folder of its prefix.

# PATHS / is the prefix itself: in a cross build each root path of the
# toolchain (the Windows prefix) is searched as <root>/share/duktape.
find_path(KESTRUNE_DUKTAPE_SOURCE_DIR duktape.c PATH_SUFFIXES share/duktape PATHS /
          DOC "Folder with Duktape's amalgamated source (duktape-dev's share/duktape)")
if(NOT KESTRUNE_DUKTAPE_SOURCE_DIR)
  message(FATAL_ERROR "Duktape's amalgamated source (share/duktape/duktape.c) was not found: "
                      "install duktape-dev (scripts/install-deps)")
endif()

file(READ ${KESTRUNE_DUKTAPE_SOURCE_DIR}/duk_config.h duktape_shipped_config)

# Replaces one line of the shipped configuration; a Duktape whose
# configuration does not have that line is not one we know how to configure.
function(kestrune_duktape_option old new)
  string(FIND "${duktape_config}" "${old}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${KESTRUNE_DUKTAPE_SOURCE_DIR}/duk_config.h has no line '${old}'")
  endif()
  string(REPLACE "${old}\n" "${new}\n" changed "${duktape_config}")
  set(duktape_config "${changed}" PARENT_SCOPE)
endfunction()

# kestrune_duktape_library(TARGET FOLDER [HOOK]): the three files copied into
# FOLDER of the build and the static library TARGET made from them; HOOK
# switches the two options on. Only the benchmark builds one without HOOK,
# to tell the hook's own cost.
function(kestrune_duktape_library target name)
  cmake_parse_arguments(D "HOOK" "" "" ${ARGN})
  set(dir ${PROJECT_BINARY_DIR}/generated/${name})
  set(duktape_config "${duktape_shipped_config}")
  if(D_HOOK)
    # Every so many bytecode instructions the executor calls the check,
    # which ends the running call (a RangeError no script can catch) when it
    # answers true: src/scripting/script_watchdog.cpp decides.
    kestrune_duktape_option("#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER")
    kestrune_duktape_option("#undef DUK_USE_EXEC_TIMEOUT_CHECK"
      "#if defined(__cplusplus)
extern \"C\" {
#endif
int kestrune_script_interrupt_check(void *udata);
#if defined(__cplusplus)
}
#endif
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) kestrune_script_interrupt_check((udata))")
  endif()
  # Written through a copy step, so that the file (and duktape.c with it) is
  # only rebuilt when its text really changes.
  file(WRITE ${dir}/duk_config.h.new "${duktape_config}")
  configure_file(${dir}/duk_config.h.new ${dir}/duk_config.h COPYONLY)
  configure_file(${KESTRUNE_DUKTAPE_SOURCE_DIR}/duktape.h ${dir}/duktape.h COPYONLY)
  configure_file(${KESTRUNE_DUKTAPE_SOURCE_DIR}/duktape.c ${dir}/duktape.c COPYONLY)

  add_library(${target} STATIC ${dir}/duktape.c)
  # Its headers are third-party code: included as system headers, so that
  # our warning flags stay as strict as they are on our own code.
  target_include_directories(${target} SYSTEM PUBLIC ${dir})
  set_target_properties(${target} PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
  # The engine's own file is not ours to fix: its warnings are not shown,
  # and only here.
  target_compile_options(${target} PRIVATE -w)
  if(KESTRUNE_SANITIZE)
    # Nor are its undefined-behaviour checks ours to answer (it does
    # arithmetic on null pointers by design); memory errors still are.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
  endif()
  if(NOT WIN32)
    # Math functions of the C library.
    target_link_libraries(${target} PUBLIC m)
  endif()
endfunction()

kestrune_duktape_library(kestrune_duktape duktape HOOK)
