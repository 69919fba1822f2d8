#pragma once

// The backend the contract suite runs against. Each contract test executable
// links exactly one file that defines these.

#include "platform/windows/windows_api.h"

#include <memory>

namespace qelmor::platform::windows::contract {

// A fresh backend for one test.
std::unique_ptr<WindowsApi> CreateBackendUnderTest();
// Wine implements some calls differently from Windows in documented ways;
// tests check Wine's actual answer there.
bool RunningUnderWine();
// Whether dxva2 is the Wine lane's test stand-in (a simulated DDC/CI
// monitor behind every HMONITOR) rather than Wine's, which serves none.
bool Dxva2StandInLoaded();
// A top-level window of this process that receives nothing (the simulation
// takes any non-zero handle), and its end.
WindowHandle CreateTestWindow();
void DestroyTestWindow(WindowHandle window);

} // namespace qelmor::platform::windows::contract
