// The connect sequence: line check, firmware text, family check, hardware information, and
// both parameter sets with the stored threshold curve.
#pragma once

// -1 no echo, 0 echo without sync (both show the connect popup), 1 the line is good but the
// sequence stopped before the hardware information, otherwise GetHARDWAREInfo's result.
int InitRS232DataExchange(int port);
