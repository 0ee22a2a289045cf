#pragma once

// Writes a crash report onto the Desktop and ends the process. Kept for diagnosis by hand:
// nothing installs it as a signal handler.
void sig_crash(int sig);

class ccrashstack
{
public:
    ccrashstack() { }
};
