#pragma once

// A monitor's identity across ports: a text that stays the same when the
// monitor moves to another output, dock or cable, and differs between two
// monitors of one model. Built from the EDID (manufacturer, product code,
// serial number, the serial text descriptor); when those fields are equal
// for two monitors attached together, a hash of the whole EDID is added, and
// when even the EDIDs are equal the connector is the last tie-break.
//
//   "GWD:4140:0000162E:A1B2C3"            manufacturer:product:serial:serial text
//   "GWD:4140::#9A0B1C2D"                 no serial, told apart by the EDID hash
//   "GWD:4140::#9A0B1C2D@DISPLAY3"        identical EDIDs, told apart by the output

#include "plugins/common/edid.h"
#include "plugins/common/monitor_identity.h"

#include <optional>
#include <string>
#include <vector>

namespace qelmor::plugins {

struct IdentitySource {
    std::u16string connector;    // the output's GDI device name, "\\.\DISPLAY2"
    std::vector<uint8_t> edid;   // as read; may be empty or damaged
    MonitorIdentity plugAndPlay; // from the device id, for a monitor without a readable EDID
};

// The identity without tie-breaks: from a decodable EDID, else from the
// Plug and Play id ("GWD:4140::"), else empty.
std::string BaseIdentity(const IdentitySource& source);

// One identity per source, in order, unique within the list whenever the
// connectors are (tie-breaks as above; a source with no identity at all is
// "@" and its connector).
std::vector<std::string> AssignIdentities(const std::vector<IdentitySource>& sources);

} // namespace qelmor::plugins
