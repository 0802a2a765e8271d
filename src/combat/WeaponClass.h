#pragma once

// The weapon classes live beside the fighter view that perk conditions read;
// this header is the name the rest of the combat code includes.
#include "combat/IWarrior.h"
