#include "media/player.h"
