#include "controldecision.h"

#include <wtsapi32.h>

ControlDecision decideControl(DWORD control, DWORD eventType)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_PRESHUTDOWN:
        return {true, ControlEvent::Stop, NO_ERROR};
    case SERVICE_CONTROL_SESSIONCHANGE:
        // The service main thread asks for the console session itself when it
        // wakes, so the notice's session id is not needed.
        if (eventType == WTS_CONSOLE_CONNECT) {
            return {false, ControlEvent::SessionChange, NO_ERROR};
        }
        return {false, ControlEvent::None, NO_ERROR};
    case SERVICE_CONTROL_INTERROGATE:
        return {false, ControlEvent::None, NO_ERROR};
    default:
        return {false, ControlEvent::None, ERROR_CALL_NOT_IMPLEMENTED};
    }
}
