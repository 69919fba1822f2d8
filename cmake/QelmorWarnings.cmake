# Warning flags for our own targets; link `qelmor_warnings` PRIVATE.
add_library(qelmor_warnings INTERFACE)
target_compile_options(qelmor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${QELMOR_WERROR}>:-Werror>)
# GCC's -Wmaybe-uninitialized follows what the optimiser inlined: from -O2 on,
# GCC 12 reports the storage of engaged std::optional and std::variant values
# moved out of a function as possibly uninitialised. Debug builds keep it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(qelmor_warnings INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
endif()
