# Compiles one include against one layer's headers, the way that layer's own sources see them, and
# checks the outcome: a header of the layer or one below must be found, a header of a layer above
# must not. Run by CTest with -DCOMPILER= -DLAYERS= -DENGINE= -DLAYER= -DHEADER= -DEXPECT=found|missing.
set(probe ${CMAKE_CURRENT_BINARY_DIR}/layer-probe-${LAYER}-${EXPECT}.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
set(includes -I${ENGINE})
if(LAYER STREQUAL "data")
  list(APPEND includes -I${LAYERS}/data)
elseif(LAYER STREQUAL "net")
  list(APPEND includes -I${LAYERS}/data -I${LAYERS}/net)
else()
  message(FATAL_ERROR "no such lower layer: ${LAYER}")
endif()
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${includes} ${probe}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(EXPECT STREQUAL "found" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "the ${LAYER} layer cannot include ${HEADER}:\n${err}")
elseif(EXPECT STREQUAL "missing")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the ${LAYER} layer can include ${HEADER}, which belongs to a layer above it")
  elseif(NOT err MATCHES "No such file")
    message(FATAL_ERROR "the probe of ${HEADER} failed for another reason than a missing header:\n${err}")
  endif()
endif()
