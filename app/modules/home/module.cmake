qelmor_page_module(home
  QML_FILES HomePage.qml NavigationTile.qml
  SOURCES module.cpp navigation.h navigation.cpp home_controller.h home_controller.cpp
)
