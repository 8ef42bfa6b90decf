#pragma once

#include <windows.h>

// Which of the two service events the control handler sets.
enum class ControlEvent { None, Stop, SessionChange };

// What the control handler does for one control, apart from the Windows calls
// that carry it out.
struct ControlDecision
{
    bool reportsStopPending;
    ControlEvent eventToSet;
    DWORD result;
};

ControlDecision decideControl(DWORD control, DWORD eventType);
