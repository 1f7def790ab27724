// The live loops: RUN (measurements into the roll graph) and VIDEO (the CCD video signal), STOP,
// and the reset of the analog output's maximum and minimum.
#pragma once

void PushRUN();
void PushVIDEO();
void PushSTOP();
