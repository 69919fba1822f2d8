qelmor_page_module(other_settings
  QML_FILES OtherSettingsPage.qml VolumeCard.qml OutlinedButton.qml FactoryResetDialog.qml
  SOURCES module.cpp other_settings_controller.h other_settings_controller.cpp
)

# The touch link (app/touch/): the touch card's controller and its touch model.
target_sources(qelmor_app PRIVATE
  touch/touch_point.h
  touch/touch_gesture_recognizer.h touch/touch_gesture_recognizer.cpp
  touch/throttled_printer.h touch/throttled_printer.cpp
  touch/next_frame.h touch/next_frame.cpp
  touch/hid_touch_controller.h touch/hid_touch_controller.cpp
)
# The generated QML type registrations include each header by its file name.
target_include_directories(qelmor_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/touch)
