# Compiles one include against one layer's headers, the way that layer's own sources see them, and
# checks the outcome: a header of the layer or one below must be found, a header of a layer above
# must not. Run by CTest with -DCOMPILER= -DLAYERS= -DENGINE= -DLAYER= -DHEADER= -DEXPECT=found|missing.
# A file of its own per probe: the probes run side by side, and one that read another's file
# while it was being written (empty for a moment, which compiles) would report a wrong outcome.
string(MAKE_C_IDENTIFIER "${HEADER}" header_id)
set(probe ${CMAKE_CURRENT_BINARY_DIR}/layer-probe-${LAYER}-${EXPECT}-${header_id}.cpp)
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
