qelmor_page_module(dual_screen_settings
  QML_FILES DualScreenPage.qml
  SOURCES module.cpp dual_screen_controller.h dual_screen_controller.cpp
)
