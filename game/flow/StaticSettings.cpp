#include "game/flow/StaticSettings.h"
