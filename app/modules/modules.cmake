# The page modules, one folder each under app/modules/, in route-table order
# (also the order of the home page's sidebar entries).
#
# Adding a page touches its own folder and this list, nothing else:
#   app/modules/<page>/module.cmake   qelmor_page_module(<page> QML_FILES ... SOURCES ...)
#   app/modules/<page>/module.cpp     qelmor::app::modules::<page>::registerModule(AppModules&):
#                                     its routes (a sidebar page's with its entry)
#                                     and its controllers' factories
#   app/modules/<page>/...            the page QML and the controller
# and the folder's name below.
set(QELMOR_PAGE_MODULES
  home
  system_display_settings
  display_settings
  dual_screen_settings
  free_screen_settings
  other_settings
  settings
  feedback
  language
)
