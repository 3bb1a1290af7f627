# Keeps the platform implementations out of the layers above them. A target passed to
# tovanelle_forbid_platform_implementations() searches, before src/, a folder of stand-in headers that
# share the names of the X11/, Qt/ and Posix/ implementation headers and of the xcb headers, and stop the build
# when included. Only the composition root (and the tests of the implementations) see the real ones.
set(TOVANELLE_PLATFORM_GUARD_DIR ${CMAKE_BINARY_DIR}/platform-guard)

function(tovanelle_write_platform_guard implementation_target)
    get_target_property(sources ${implementation_target} SOURCES)
    set(headers xcb/xcb.h xcb/xfixes.h xcb/xtest.h xcb/xproto.h X11/Xlib.h X11/Xlib-xcb.h)
    foreach(source IN LISTS sources)
        if(source MATCHES "^src/(Platform/(X11|Qt|Posix)/.+\\.h)$")
            list(APPEND headers ${CMAKE_MATCH_1})
        endif()
    endforeach()
    foreach(header IN LISTS headers)
        set(text "#error \"${header} is a platform implementation: only src/App builds and hands them out\"\n")
        file(CONFIGURE OUTPUT ${TOVANELLE_PLATFORM_GUARD_DIR}/${header} CONTENT "${text}")
    endforeach()
endfunction()

function(tovanelle_forbid_platform_implementations target)
    target_include_directories(${target} BEFORE PRIVATE ${TOVANELLE_PLATFORM_GUARD_DIR})
endfunction()
