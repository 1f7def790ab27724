// Connecting to the sensor, and keeping the operation buttons from a second start while one
// operation waits.
#pragma once

// (Re)connects with the port and baud index the firmware-update panel shows: the port is
// opened and the firmware text requested, also when the open failed.
void ConnectSensor();

// dim 1 or 0: dims or frees the five operation buttons of the firmware-update panel (never the
// disarm button, which must act while an update runs), then lets the change show.
void DimmBusyButtons(int dim);
