#pragma once

// Registers the compiled-in pictures; resources of a static library are not registered by themselves.
void initResources();
