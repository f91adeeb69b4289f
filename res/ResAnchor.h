#pragma once

// Registers the program's compiled-in resources (pictures, icon); call once at start.
void InitResources();
