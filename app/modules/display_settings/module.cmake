qelmor_page_module(display_settings
  QML_FILES DisplaySettingsPage.qml HotkeyIndicatorWindow.qml OptionTile.qml SliderSetting.qml RadioSetting.qml MonitorStateNotice.qml
  SOURCES module.cpp osd_mappings.h osd_mappings.cpp osd_display_target.h inventory_display_target.h inventory_display_target.cpp
          osd_monitor_choice.h osd_monitor_choice.cpp osd_write_queue.h osd_write_queue.cpp osd_value_cache.h osd_value_cache.cpp
          osd_reader.h osd_reader.cpp osd_writer.h osd_writer.cpp display_settings_controller.h display_settings_controller.cpp
          supported_codes.h supported_codes.cpp monitor_support.h monitor_support.cpp
          osd_control_availability.h osd_control_availability.cpp
          osd_diagnostic_notes.h osd_diagnostic_notes.cpp
          osd_user_values.h osd_user_values.cpp osd_wake_restore.h osd_wake_restore.cpp
          hotkey_actions.h hotkey_actions.cpp hotkey_controller.h hotkey_controller.cpp
)
# What the app learns about each monitor's DDC/CI (app/ddc_faults/).
target_link_libraries(qelmor_app PUBLIC qelmor_ddc_faults)
