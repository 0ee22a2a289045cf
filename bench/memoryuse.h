#pragma once

// The process's peak and current resident memory, in megabytes (0 where /proc is missing).
double peakMegabytes();
double residentMegabytes();
