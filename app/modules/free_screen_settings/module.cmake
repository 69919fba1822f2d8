qelmor_page_module(free_screen_settings
  QML_FILES FreeScreenPage.qml
  SOURCES module.cpp
)
