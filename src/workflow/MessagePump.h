// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For a front end that runs the long operations on its own thread and keeps its window turning
// from inside them (the tests' responsiveness probe): the controller hands it the window's pending
// messages about 30 times a second during every long operation, also while a request waits for a
// silent server. A front end whose operations run on a worker thread needs none.
namespace nimbora {

class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    // Lets the window handle what is pending (painting, a click on Cancel).
    virtual void ProcessMessages() = 0;
    // Paints the window now.
    virtual void RepaintWindow() = 0;
    // All input of the window, off from the first report of a run to its last.
    virtual void EnableWindow(bool bEnabled) = 0;
};

} // namespace nimbora
