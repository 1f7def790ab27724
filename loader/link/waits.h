// The link's waits on the input queue, and the pauses of the loader's sequences.
#pragma once

// A wait for the input queue of comPort, from the moment it starts.
struct InQWait {
    int bytes;     // the wait ends once at least this many are queued
    double limit;  // ... or once more than this many seconds passed
    // ProcessSystemEvents on every pass; otherwise no events are processed and the wait sleeps on
    // the port between looks.
    bool events;
    bool endsOnPortError;  // a negative queue length (a port error) ends the wait too
};

// Waits as w says. Returns the last queue length (negative: a port error).
int WaitForInQ(const InQWait& w);

// Pauses until at least seconds have passed, processing no events and leaving the port alone.
void PauseFixed(double seconds);
// Pauses until at least seconds have passed, processing events on every pass.
void PauseProcessingEvents(double seconds);
