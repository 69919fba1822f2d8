# Warning flags for our own targets; link `qelmor_warnings` PRIVATE.
add_library(qelmor_warnings INTERFACE)
target_compile_options(qelmor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${QELMOR_WERROR}>:-Werror>)
