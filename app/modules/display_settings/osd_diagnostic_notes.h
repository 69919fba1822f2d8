#pragma once

#include "app/core/channel_replies.h"

#include <map>
#include <string>

namespace qelmor::app {

class AppRoot;
class DisplaySettingsController;

// What the app has learned of each monitor's DDC/CI, for the diagnostic
// report's notes (keyed by the monitor's remembered key, as the report's
// displays are): the codes with failures or retired ("ddcCiFaults") and,
// for the monitor the pages show, the page's codes it supports and where
// that answer came from ("supportedCodes", "supportedCodesSource").
std::map<std::string, ReplyMap> OsdDiagnosticNotes(const DisplaySettingsController& controller);
// The same from the root's OSD controller (none without one), for the pages
// that collect the report.
std::map<std::string, ReplyMap> DiagnosticNotesOf(AppRoot& root);

} // namespace qelmor::app
