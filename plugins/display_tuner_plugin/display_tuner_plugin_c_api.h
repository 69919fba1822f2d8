#pragma once

#include "engine/plugin_registrar.h"

#if defined(_WIN32)
#if defined(display_tuner_plugin_EXPORTS)
#define DISPLAY_TUNER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define DISPLAY_TUNER_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define DISPLAY_TUNER_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Creates the plug-in on the registrar, serving channel "display_tuner" with
// the process-wide Windows backend. A null registrar is ignored.
DISPLAY_TUNER_PLUGIN_EXPORT void DisplayTunerPluginRegisterWithRegistrar(QelmorPluginRegistrarRef registrar);
}
