# Settings every target of ours shares, carried by one INTERFACE target.
add_library(tovanelle_common_config INTERFACE)
target_compile_features(tovanelle_common_config INTERFACE cxx_std_20)
target_compile_definitions(tovanelle_common_config INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
target_compile_options(tovanelle_common_config INTERFACE
    -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<BOOL:${TOVANELLE_WERROR}>:-Werror>)

if(TOVANELLE_SANITIZE)
    # Any finding ends the run, so a test or the fuzzer cannot pass over it.
    set(sanitize -fsanitize=${TOVANELLE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(tovanelle_common_config INTERFACE ${sanitize})
    target_link_options(tovanelle_common_config INTERFACE ${sanitize})
endif()
if(TOVANELLE_BUILD_FUZZ)
    # Coverage for the fuzzer in all our code, not just in the target's own file.
    target_compile_options(tovanelle_common_config INTERFACE -fsanitize=fuzzer-no-link)
endif()
