#pragma once

#include "engine/encodable_value.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qelmor::ctl {

// One line of JSON: maps become objects (keys in their map order), lists
// arrays, doubles without a fraction print as integers. Map keys that are
// not strings are written as their description.
std::string ToJson(const engine::EncodableValue& value);

// Rows of cells printed as columns, each as wide as its widest cell, two
// spaces apart; the last column is not padded.
void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows);

// "label  value" lines with the labels aligned.
void PrintFields(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& fields);

// A number as the text output shows it: doubles without a fraction as integers.
std::string NumberText(const engine::EncodableValue& value);

} // namespace qelmor::ctl
