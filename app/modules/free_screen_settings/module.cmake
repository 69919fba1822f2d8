qelmor_page_module(free_screen_settings
  QML_FILES FreeScreenPage.qml ModeTile.qml
  SOURCES module.cpp free_screen_controller.h free_screen_controller.cpp
  RESOURCES icons/ic_expand.svg icons/ic_copy.svg
)
