#pragma once
// The compact text of a recorded call's arguments as the window-calls list has always shown them:
// object keys in byte order with the last of equal keys kept.

#include <string>

#include "json/value.h"

namespace tallowbox::testhost {

void append_call_args(std::string& out, const json::Value& value);

}  // namespace tallowbox::testhost
