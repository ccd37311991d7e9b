// The GUI timer service moved to the framework core, where panels reach it too.
#pragma once

#include "core/gui_timer.h"
